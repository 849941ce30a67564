// The main window's notification-area handlers: the icon stands in for the taskbar button once
// the window was first active, minimizing hides the window into it, a left click brings it back.

#include "UMain.h"

#include <cstring>

// The record's first layout. Its size is the layout's own: 88 bytes in a 32-bit program, more
// in a 64-bit one, where the handles are 8 bytes wide and aligned.
void TfQuelt::SetUpIcon() {
    FAppIcon = LoadIconA(FApplication.Instance(), "MAINICON");
    FIconData = {};
    FIconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
    FIconData.hWnd = FHandle;
    FIconData.uID = Design::IconId;
    FIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    FIconData.uCallbackMessage = WM_TRAYICON;
    FIconData.hIcon = FAppIcon;
    std::strncpy(FIconData.szTip, Design::IconTip, sizeof FIconData.szTip - 1);
    FApplication.OnMinimize = [this] { FApplication.Guard([this] { AppMinimize(); }); };
}

void TfQuelt::FormActivate() {
    Shell_NotifyIconA(NIM_ADD, &FIconData);
    if (FApplication.Visible())
        FApplication.Hide();
}

void TfQuelt::AppMinimize() {
    Shell_NotifyIconA(NIM_ADD, &FIconData);
    ShowWindow(FHandle, SW_HIDE);
    if (FApplication.Visible())
        FApplication.Hide();
}

void TfQuelt::TrayIconNotify(WPARAM, LPARAM lParam) {
    if (lParam != WM_LBUTTONUP && lParam != WM_LBUTTONDBLCLK)
        return;
    FApplication.Restore();
    if (IsIconic(FHandle))
        ShowWindow(FHandle, SW_RESTORE);
    ShowWindow(FHandle, SW_SHOW);
    FApplication.BringToForeground();
    Shell_NotifyIconA(NIM_DELETE, &FIconData);
}

void TfQuelt::FormDestroy() {
    Shell_NotifyIconA(NIM_DELETE, &FIconData);
}
