// The main window's notification-area handlers, by the rules both programs share (TTrayRules):
// the icon stands in for the taskbar button once the window was first active, minimizing hides
// the window into it, a left click brings it back.

#include "UApplication.h"
#include "UMain.h"
#include "UX11.h"

void TfQuelt::SetUpIcon() {
    FIconData.Window = this;
    FIconData.Icon = QIcon(QStringLiteral(":/MAINICON"));
    FIconData.Tip = QString::fromLatin1(Design::IconTip);
    FApplicationWindow.OnMinimize = [this] { FApplication.Guard([this] { AppMinimize(); }); };
}

void TfQuelt::FormActivate() {
    FTray.Activated();
}

void TfQuelt::AppMinimize() {
    FTray.Minimized();
}

void TfQuelt::TrayIconNotify(TIconMouse mouse) {
    FTray.IconMouse(mouse);
}

void TfQuelt::FormDestroy() {
    FTray.Destroyed();
}

bool TfQuelt::AddIcon() {
    FNotifyArea.Add(FIconData);
    return FNotifyArea.Shown(FIconData);
}

void TfQuelt::DeleteIcon() {
    FNotifyArea.Delete(FIconData);
}

void TfQuelt::RestoreWindow() {
    FApplicationWindow.Restore();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    FApplicationWindow.BringToForeground();
    // Bringing the window to the foreground is its activation; the window manager's word on it
    // comes later, after the icon is gone.
    if (!FActivated) {
        FActivated = true;
        FormActivate();
    }
}

// Qt maps a window made before it was asked to start minimized as a normal one; the window
// manager is asked to iconify it once it manages it.
void TfQuelt::MinimizeToTaskbar() {
    const bool mapped = isVisible();
    showMinimized();
    if (!mapped && X11::Available())
        X11::Iconify(static_cast<X11::Window>(winId()));
}
