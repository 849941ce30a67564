#include "UPlatformChoice.h"

#include <QByteArray>
#include <QtGlobal>

void PreferX11Platform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland");
    // Wayland after it: an X11 display the program may not use (no authorization) must not
    // keep it from starting.
    if (wayland)
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}
