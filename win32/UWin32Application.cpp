#include "UWin32Application.h"

#include "EWin32Error.h"
#include "USystemText.h"

namespace {

constexpr const wchar_t* ClassName = L"TApplication";
// Posted to the application window once a minimize has run its course.
constexpr UINT WM_APP_MINIMIZED = WM_APP + 1;

std::string ModulePath(HINSTANCE instance) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // It fails only for a module that is not loaded, and the running exe always is.
        const DWORD length = GetModuleFileNameW(instance, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return Utf8Of(path);
        }
        path.resize(path.size() * 2);
    }
}

// The code points of UTF-16 text, a surrogate pair as one; a lone surrogate as itself.
std::u32string CodePoints(const std::wstring& wide) {
    std::u32string points;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = wide[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] < 0xE000) {
            points += 0x10000 + ((unit - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00);
            ++i;
        } else {
            points += unit;
        }
    }
    return points;
}

// Code points as UTF-16.
std::wstring Units(const std::u32string& points) {
    std::wstring wide;
    for (const char32_t c : points)
        if (c >= 0x10000) {
            wide += wchar_t(0xD800 + ((c - 0x10000) >> 10));
            wide += wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += wchar_t(c);
        }
    return wide;
}

// A code point as UTF-16, lowered by the system as a whole character, and back.
char32_t LowerCase(char32_t c) {
    std::wstring units = Units(std::u32string(1, c));
    CharLowerBuffW(units.data(), DWORD(units.size()));
    const std::u32string lowered = CodePoints(units);
    return lowered.size() == 1 ? lowered[0] : c;
}

} // namespace

TWin32Application::TWin32Application(HINSTANCE instance)
    : TWin32Application(instance, ModulePath(instance)) {}

TWin32Application::TWin32Application(HINSTANCE instance, const std::string& exePath)
    : TApplicationCore(exePath, "\\/", [this](const std::string& text) { ShowErrorBox(text); }),
      FInstance(instance), FTitle(TitleFrom(exePath)) {}

void TWin32Application::CreateHandle() {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = WindowProc;
    c.hInstance = FInstance;
    c.hIcon = LoadIconW(FInstance, L"MAINICON");
    c.lpszClassName = ClassName;
    // A class that could not be registered shows in the window's creation, which fails.
    RegisterClassExW(&c);
    // No size, in the middle of the screen, as the taskbar button's window and nothing else.
    FHandle = EWin32Error::Checked([&] {
        return CreateWindowExW(0, ClassName, Widened(FTitle).c_str(),
                               WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU |
                                   WS_MINIMIZEBOX,
                               GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                               0, 0, nullptr, nullptr, FInstance, nullptr);
    });
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TWin32Application::~TWin32Application() {
    if (FHandle)
        DestroyWindow(FHandle);
}

std::string TWin32Application::TitleFrom(const std::string& exePath) {
    const std::u32string title =
        TApplicationCore::TitleFrom(CodePoints(Widened(exePath)), U"\\/", LowerCase);
    return Utf8Of(Units(title));
}

// A minimized application's button stays minimized: a click on it restores the application.
void TWin32Application::Show() {
    ShowWindow(FHandle, FMinimized ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
}

void TWin32Application::Minimize() {
    if (FMinimized)
        return;
    FMinimized = true;
    FLastFocus = GetFocus();
    ShowWindow(FMain, SW_HIDE);
    ShowWindow(FHandle, SW_MINIMIZE);
    // A queue too full to take the message must not leave the window hidden with no icon.
    if (!PostMessageA(FHandle, WM_APP_MINIMIZED, 0, 0) && OnMinimize)
        OnMinimize();
}

void TWin32Application::Restore() {
    if (!FMinimized)
        return;
    FMinimized = false;
    ShowWindow(FHandle, SW_RESTORE);
    if (IsIconic(FMain))
        ShowWindow(FMain, SW_RESTORE);
    ShowWindow(FMain, SW_SHOW);
    if (FLastFocus && IsWindow(FLastFocus))
        SetFocus(FLastFocus);
}

void TWin32Application::BringToForeground() {
    SetForegroundWindow(FHandle);
}

void TWin32Application::ShowErrorBox(const std::string& text) {
    // Owned by the main window while it is shown, so the box is modal to it; without an owner (the
    // window hidden in the notification area) modal to the program's windows all the same, so
    // that a window brought back meanwhile takes no command (File > Quit) behind the box.
    HWND owner = FMain && IsWindowVisible(FMain) ? FMain : nullptr;
    // A box the system cannot show (out of memory) leaves nothing else to tell the user with.
    MessageBoxW(owner, Widened(text).c_str(), Widened(FTitle).c_str(),
                MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
}

// Taken and dispatched as Unicode, so that a character typed into the input line reaches it as
// itself: the ANSI calls would pass it through the system's code page, which may lack it.
void TWin32Application::Dispatch(MSG& message) {
    if (PreTranslate && PreTranslate(message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void TWin32Application::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(int(message.wParam)); // the loop itself ends on it
            return;
        }
        Dispatch(message);
    }
}

int TWin32Application::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        Dispatch(message);
    return int(message.wParam);
}

LRESULT CALLBACK TWin32Application::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<TWin32Application*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) {
        switch (message) {
        case WM_APP_MINIMIZED:
            if (self->FMinimized && self->OnMinimize)
                self->OnMinimize();
            return 0;
        case WM_SYSCOMMAND:
            // The taskbar button's minimize and restore.
            if ((w & 0xFFF0) == SC_MINIMIZE) {
                self->Minimize();
                return 0;
            }
            if ((w & 0xFFF0) == SC_RESTORE && self->FMinimized) {
                self->Restore();
                return 0;
            }
            break;
        case WM_ACTIVATE:
            // The application window hands the keyboard to the main window.
            if (LOWORD(w) != WA_INACTIVE && self->FMain && IsWindowVisible(self->FMain)) {
                SetActiveWindow(self->FMain);
                return 0;
            }
            break;
        case WM_CLOSE:
            // A close lost to a full queue is one the user can ask for again.
            if (self->FMain)
                PostMessageA(self->FMain, WM_CLOSE, 0, 0);
            return 0;
        default:
            break;
        }
    }
    return DefWindowProcW(window, message, w, l);
}
