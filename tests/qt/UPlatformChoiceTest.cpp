// On a Wayland session that also offers X11, the program asks Qt for X11, unless the user chose.

#include "UPlatformChoice.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

namespace {

struct TPlatformCase {
    const char *Platform, *Display, *WaylandDisplay, *SessionType;
    const char* Chosen; // QT_QPA_PLATFORM afterwards; null: unset
};

void Set(const char* name, const char* value) {
    if (value)
        qputenv(name, QByteArray(value));
    else
        qunsetenv(name);
}

TEST(PlatformChoiceTest, X11IsPreferredWhereAWaylandSessionOffersIt) {
    const TPlatformCase cases[] = {
        {nullptr, ":0", "wayland-0", "wayland", "xcb;wayland"}, // GNOME or KDE, with Xwayland
        {nullptr, ":0", "wayland-0", nullptr, "xcb;wayland"},
        {nullptr, ":0", nullptr, "wayland", "xcb;wayland"},
        {"", ":0", "wayland-0", nullptr, "xcb;wayland"},     // set but empty: no choice made
        {nullptr, nullptr, "wayland-0", "wayland", nullptr}, // Wayland only: Qt's own choice
        {nullptr, "", "wayland-0", "wayland", nullptr},
        {nullptr, ":0", nullptr, "x11", nullptr},             // X11: nothing to change
        {"wayland", ":0", "wayland-0", "wayland", "wayland"}, // the user's choice stays
        {"offscreen", ":0", "wayland-0", "wayland", "offscreen"},
    };
    const QByteArray before = qgetenv("QT_QPA_PLATFORM"), display = qgetenv("DISPLAY"),
                     wayland = qgetenv("WAYLAND_DISPLAY"), session = qgetenv("XDG_SESSION_TYPE");
    for (const TPlatformCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.Platform ? c.Platform : "-") << " " << (c.Display ? c.Display : "-")
                     << " " << (c.WaylandDisplay ? c.WaylandDisplay : "-") << " "
                     << (c.SessionType ? c.SessionType : "-"));
        Set("QT_QPA_PLATFORM", c.Platform);
        Set("DISPLAY", c.Display);
        Set("WAYLAND_DISPLAY", c.WaylandDisplay);
        Set("XDG_SESSION_TYPE", c.SessionType);
        PreferX11Platform();
        if (c.Chosen)
            EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), c.Chosen);
        else
            EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    }
    Set("QT_QPA_PLATFORM", before.isNull() ? nullptr : before.constData());
    Set("DISPLAY", display.isNull() ? nullptr : display.constData());
    Set("WAYLAND_DISPLAY", wayland.isNull() ? nullptr : wayland.constData());
    Set("XDG_SESSION_TYPE", session.isNull() ? nullptr : session.constData());
}

} // namespace
