// The window's design rule on screens of several resolutions, with the text heights fonts give
// there (Wine's stand-in for "MS Sans Serif" measures 12 at 96 pixels per inch).

#include "UDesignRule.h"
#include "UDesign.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
    int Dpi, Measured;
    int WindowFont, Panel, Inset, MemoFont;
};

TEST(DesignRuleTest, TheWindowFontFollowsTheScreenAndTheControlsFollowItsText) {
    const TCase cases[] = {
        {96, 13, 11, 24, 2, 15},  // the design itself
        {96, 12, 11, 24, 2, 15},  // at the design's resolution nothing inside moves
        {120, 16, 14, 30, 2, 18}, // 13.75 and 29.5 round up, 2.46 down
        {144, 20, 17, 37, 3, 23}, // 16.5 rounds away from zero, as MulDiv does
        {192, 25, 22, 46, 4, 29},
        {144, 13, 17, 24, 2, 15}, // a font whose text kept its height leaves the controls
        {0, 20, 11, 24, 2, 15},   // a screen that reports no resolution is taken as 96
        {144, 0, 17, 24, 2, 15},  // so is a measurement that failed
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dpi << " dpi, text " << c.Measured);
        TDesignRule rule(c.Dpi);
        EXPECT_EQ(rule.WindowFontHeight(), c.WindowFont);
        rule.SetTextHeight(c.Measured);
        EXPECT_EQ(rule.Scaled(Design::PanelHeight), c.Panel);
        EXPECT_EQ(rule.Scaled(Design::InputInset), c.Inset);
        EXPECT_EQ(rule.Scaled(Design::MemoFontHeight), c.MemoFont);
    }
}

} // namespace
