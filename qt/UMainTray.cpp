// The main window's notification-area handlers, by the rules both programs share (TTrayRules):
// the icon stands in for the taskbar button once the window was first active, minimizing hides
// the window into it, a left click brings it back.

#include "UApplication.h"
#include "UMain.h"
#include "UX11.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>

void TfQuelt::SetUpIcon() {
    FIconData.Window = this;
    FIconData.Icon = QIcon(QStringLiteral(":/MAINICON"));
    FIconData.Tip = QString::fromLatin1(Design::IconTip);
    FApplicationWindow.OnMinimize = [this] { FApplication.Guard([this] { AppMinimize(); }); };
}

void TfQuelt::FormActivate() {
    FRules->Activated();
}

void TfQuelt::AppMinimize() {
    FRules->Minimized();
}

// The rules bring the window back within the call, for the click whose time this is.
void TfQuelt::TrayIconNotify(TIconMouse mouse, std::uint32_t time) {
    FIconTime = time;
    FRules->IconMouse(mouse);
    FIconTime = 0;
}

void TfQuelt::FormDestroy() {
    FRules->Destroyed();
}

bool TfQuelt::AddIcon() {
    FIconGoes->stop();
    FNotifyArea.Add(FIconData);
    return FNotifyArea.Shown(FIconData);
}

void TfQuelt::DeleteIcon() {
    FIconGoes->stop();
    FNotifyArea.Delete(FIconData);
}

// A double click's second click, aimed at the icon, would otherwise land on the panel under it
// (on Xfce the workspace switcher, which leaves the restored window behind on another
// workspace); on the icon, it only brings the window to the foreground again.
void TfQuelt::DeleteIconAfterClick() {
    FIconGoes->start(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
}

void TfQuelt::RestoreWindow(bool taskbarButton) {
    if (!isVisible() && X11::Available())
        X11::SetStartState(static_cast<X11::Window>(winId()), false); // see MinimizeToTaskbar()
    FApplicationWindow.Restore(taskbarButton);
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    FApplicationWindow.BringToForeground(FIconTime);
    // Bringing the window to the foreground is its activation; the window manager's word on it
    // comes later, after the icon is gone.
    if (!FActivated) {
        FActivated = true;
        FormActivate();
    }
}

// A hidden window is mapped once, asking to start iconic (ICCCM's initial state), rather than
// mapped normal and then iconified: two requests a window manager may take in either order.
// Qt's X11 window takes the place and size given to its hidden widget only as it is shown, and
// taking them resets it to normal, mapping it so; given them first, it keeps its iconic hint.
// A window the window manager minimized and the program then hid never had that hint from Qt;
// set here, it is set back to normal before the window is next shown normal (RestoreWindow()).
void TfQuelt::MinimizeToTaskbar() {
    if (!isVisible()) {
        QWindow* const native = windowHandle();
        if (native && native->windowStates() == Qt::WindowNoState &&
            native->geometry() != geometry())
            native->setGeometry(geometry());
        if (X11::Available())
            X11::SetStartState(static_cast<X11::Window>(winId()), true);
    }
    showMinimized();
}
