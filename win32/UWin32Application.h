#pragma once

#include "UApplicationCore.h"

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

// The application object of the Windows program: its title and directory, the top-level error
// handler with its error box, and the application window. The application window is a
// top-level window of no size that owns the main window and carries the program's taskbar
// button: hidden, the program has none. Minimizing the main window minimizes the application
// instead (the main window hides with it), and then fires OnMinimize.
class TWin32Application : public TApplicationCore {
public:
    explicit TWin32Application(HINSTANCE instance);
    ~TWin32Application();
    // Makes the application window. Throws EWin32Error when the system refuses it.
    void CreateHandle();
    TWin32Application(const TWin32Application&) = delete;
    TWin32Application& operator=(const TWin32Application&) = delete;

    // The title made from an executable's path (UTF-8) by the title rule, over its whole
    // characters, in UTF-8.
    static std::string TitleFrom(const std::string& exePath);

    HINSTANCE Instance() const { return FInstance; }
    // In UTF-8, as the executable's directory and the error box's texts.
    const std::string& Title() const { return FTitle; }

    // The application window, and the main window it owns (set once the main window exists).
    HWND Handle() const { return FHandle; }
    void SetMainWindow(HWND main) { FMain = main; }

    bool Visible() const { return IsWindowVisible(FHandle) != FALSE; }
    void Show();
    void Hide() { ShowWindow(FHandle, SW_HIDE); }
    bool Minimized() const { return FMinimized; }
    // Minimizes the application: the main window hides, the application window becomes
    // iconic; OnMinimize then runs, after the minimize is done. Nothing when minimized already.
    void Minimize();
    // When minimized: shows the application window again (the taskbar button is back) and the
    // main window normal, with the focus back in the control that had it. Else nothing.
    void Restore();
    void BringToForeground();

    std::function<void()> OnMinimize;

    // Runs the window messages that are waiting, then returns.
    void ProcessMessages();
    // Runs the message loop until the program is told to end; returns the exit code.
    int Run();
    // A message the loop handles before it is dispatched: Tab between the main window's tab
    // stops. Returns true when it was taken.
    std::function<bool(MSG&)> PreTranslate;

private:
    // exePath: the executable's path, read once for the directory and the title.
    TWin32Application(HINSTANCE instance, const std::string& exePath);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    void ShowErrorBox(const std::string& text);
    void Dispatch(MSG& message);

    HINSTANCE FInstance;
    std::string FTitle;
    HWND FHandle = nullptr;
    HWND FMain = nullptr;
    HWND FLastFocus = nullptr;
    bool FMinimized = false;
};
