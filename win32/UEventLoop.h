#pragma once

#include "ISessionLoop.h"
#include "UDesign.h"
#include "UWin32Application.h"

#include <windows.h>

// The session's event loop in the Windows program: the application's message loop, and the
// main window's poll timer (a SetTimer timer of that window).
class TEventLoop : public ISessionLoop {
public:
    // window: the main window's handle, which exists by the time the session runs.
    TEventLoop(TWin32Application& application, const HWND& window, UINT_PTR timer)
        : FApplication(application), FWindow(window), FTimer(timer) {}

    void ProcessPendingEvents() override { FApplication.ProcessMessages(); }
    void SetTimerEnabled(bool enabled) override {
        if (enabled)
            SetTimer(FWindow, FTimer, Design::TickMs, nullptr);
        else
            KillTimer(FWindow, FTimer);
    }
    void Sleep(int milliseconds) override { ::Sleep(DWORD(milliseconds)); }

private:
    TWin32Application& FApplication;
    const HWND& FWindow;
    UINT_PTR FTimer;
};
