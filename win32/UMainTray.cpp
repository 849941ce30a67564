// The main window's notification-area handlers, by the rules both programs share (TTrayRules):
// the icon stands in for the taskbar button once the window was first active, minimizing hides
// the window into it, a left click brings it back.

#include "UMain.h"
#include "UResolution.h"

#include <cstring>

// The record's first layout. Its size is the layout's own: 88 bytes in a 32-bit program, more
// in a 64-bit one, where the handles are 8 bytes wide and aligned.
void TfQuelt::SetUpIcon() {
    // Drawn for the notification area's own size at the screen's resolution, not shrunk from the
    // large icon.
    const int size = SystemMetricAt(SM_CXSMICON, WindowDpi(nullptr));
    FAppIcon = static_cast<HICON>(
        LoadImageW(FApplication.Instance(), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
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
    FRules->Activated();
}

void TfQuelt::AppMinimize() {
    FRules->Minimized();
}

void TfQuelt::TrayIconNotify(WPARAM, LPARAM lParam) {
    static constexpr struct {
        LPARAM Message;
        TIconMouse Mouse;
    } mice[] = {
        {WM_MOUSEMOVE, TIconMouse::Move},
        {WM_LBUTTONDOWN, TIconMouse::LeftDown},
        {WM_LBUTTONUP, TIconMouse::LeftUp},
        {WM_LBUTTONDBLCLK, TIconMouse::LeftDouble},
        {WM_RBUTTONDOWN, TIconMouse::RightDown},
        {WM_RBUTTONUP, TIconMouse::RightUp},
        {WM_RBUTTONDBLCLK, TIconMouse::RightDouble},
        {WM_MBUTTONDOWN, TIconMouse::MiddleDown},
        {WM_MBUTTONUP, TIconMouse::MiddleUp},
        {WM_MBUTTONDBLCLK, TIconMouse::MiddleDouble},
    };
    for (const auto& m : mice)
        if (m.Message == lParam)
            FRules->IconMouse(m.Mouse);
}

void TfQuelt::FormDestroy() {
    FRules->Destroyed();
}

// A shell that is not running (no notification area) refuses the icon; it may be added later.
bool TfQuelt::AddIcon() {
    if (!FIconShown)
        FIconShown = Shell_NotifyIconA(NIM_ADD, &FIconData) != FALSE;
    return FIconShown;
}

void TfQuelt::DeleteIcon() {
    Shell_NotifyIconA(NIM_DELETE, &FIconData);
    FIconShown = false;
}

void TfQuelt::DeleteIconAfterClick() {
    DeleteIcon();
    FRules->IconGoneAfterClick();
}

void TfQuelt::RestoreWindow(bool) {
    FApplication.Restore();
    if (IsIconic(FHandle))
        ShowWindow(FHandle, SW_RESTORE);
    ShowWindow(FHandle, SW_SHOW);
    FApplication.BringToForeground();
}

// Explorer, started anew (after a crash, or late), tells every top-level window so: the icons it
// showed before are gone, and the one that was shown is added again.
UINT TfQuelt::TaskbarCreated() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

void TfQuelt::IconsLost() {
    if (!FIconShown)
        return;
    FIconShown = false;
    if (!AddIcon())
        FApplication.Guard([this] { FRules->IconLost(); });
}
