// Qt's own scaling is turned off before the application starts, and the user's factor for it is
// taken out of the environment and handed to the window's design rule.

#include "UScreenScale.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

namespace {

struct TCase {
    const char *ScaleFactor, *ScreenFactors;
    double Taken;
};

TEST(ScreenScaleTest, TheUsersFactorIsTakenAndQtScalesNothing) {
    const TCase cases[] = {
        {nullptr, nullptr, 1.0},
        {"2", nullptr, 2.0},
        {"1.5", nullptr, 1.5},
        {nullptr, "1.25;2", 1.25},         // by screen: the first one's
        {nullptr, "HDMI-1=2;DP-1=1", 2.0}, // by name: the first one's
        {"2", "1.5", 3.0},                 // both multiply, as in Qt
        {"big", "0", 1.0},                 // not a positive number: no factor
        {"", nullptr, 1.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ScaleFactor ? c.ScaleFactor : "(unset)") << ", "
                                        << (c.ScreenFactors ? c.ScreenFactors : "(unset)"));
        if (c.ScaleFactor)
            qputenv("QT_SCALE_FACTOR", QByteArray(c.ScaleFactor));
        if (c.ScreenFactors)
            qputenv("QT_SCREEN_SCALE_FACTORS", QByteArray(c.ScreenFactors));
        EXPECT_DOUBLE_EQ(TakeQtScaling(), c.Taken);
        EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
        EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"));
        EXPECT_EQ(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), "0");
    }
    qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
}

} // namespace
