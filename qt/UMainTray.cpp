// The main window's notification-area handlers: the icon stands in for the taskbar button once
// the window was first active, minimizing hides the window into it, a left click brings it back.

#include "UApplication.h"
#include "UMain.h"

void TfQuelt::SetUpIcon() {
    FAppIcon = QIcon(QStringLiteral(":/MAINICON"));
    FIconData.hWnd = this;
    FIconData.uID = Design::IconId;
    FIconData.uFlags = NotifyIcon::NIF_MESSAGE | NotifyIcon::NIF_ICON | NotifyIcon::NIF_TIP;
    FIconData.uCallbackMessage = WM_TRAYICON;
    FIconData.hIcon = FAppIcon;
    qstrncpy(FIconData.szTip, Design::IconTip, sizeof FIconData.szTip);
    FApplicationWindow.OnMinimize = [this] { FApplication.Guard([this] { AppMinimize(); }); };
}

// The first activation of the run: from now on the icon stands in for the taskbar button.
// Without a notification area the button stays, or a minimized window could not come back.
void TfQuelt::FormActivate() {
    FNotifyArea.Add(FIconData);
    if (FNotifyArea.Shown(FIconData) && FApplicationWindow.Visible())
        FApplicationWindow.Hide();
}

void TfQuelt::AppMinimize() {
    FNotifyArea.Add(FIconData);
    if (!FNotifyArea.Shown(FIconData)) {
        if (!isVisible())
            showMinimized(); // started minimized: iconic on the taskbar instead
        return;
    }
    hide();
    if (FApplicationWindow.Visible())
        FApplicationWindow.Hide();
}

void TfQuelt::TrayIconNotify(std::uint32_t, std::uint32_t lParam) {
    if (lParam != NotifyIcon::WM_LBUTTONUP && lParam != NotifyIcon::WM_LBUTTONDBLCLK)
        return;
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
    FNotifyArea.Delete(FIconData);
}

void TfQuelt::FormDestroy() {
    FNotifyArea.Delete(FIconData);
}
