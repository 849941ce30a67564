// Reads the running Windows program's window for the end-to-end tests under Wine, as another
// program on the same desktop can: the output pane's text and place, which control has the
// focus, the input line's selection and what it holds, the error box's text, the clipboard's
// text, and the layout the window's design rule gave: the screen's pixels per inch, the text
// height of the window's font, the rectangles of the window, its panel and its input line, and
// those of its monitor, its work area, the taskbar and the taskbar's icon; and the text of a tip
// on the screen, whichever program shows it (the notification area's is the desktop's). The
// error box's text and caption are printed in UTF-8, the pane's text as its bytes.
// Also the clipboard's Unicode text, in UTF-8, and the ANSI code page of a process started as the
// probe is.
// Usage: quelt_probe text | pane | focus | selection | input | box | box-caption | clipboard |
//        unicode-clipboard | code-page | layout | tip

#include "TWindowFontText.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct TControls {
    HWND Pane = nullptr, Input = nullptr, Panel = nullptr;
};

BOOL CALLBACK Collect(HWND child, LPARAM found) {
    char kind[16];
    GetClassNameA(child, kind, sizeof kind);
    auto* controls = reinterpret_cast<TControls*>(found);
    if (lstrcmpiA(kind, "TMemo") == 0)
        controls->Pane = child;
    else if (lstrcmpiA(kind, "Edit") == 0)
        controls->Input = child;
    else if (lstrcmpiA(kind, "TPanel") == 0)
        controls->Panel = child;
    return TRUE;
}

void PrintUtf8(const wchar_t* text, int length) {
    char utf8[8192];
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text, length, utf8, sizeof utf8, nullptr, nullptr);
    std::fwrite(utf8, 1, std::size_t(size), stdout);
}

void PrintUtf8(HWND window) {
    wchar_t text[2048];
    PrintUtf8(text, GetWindowTextW(window, text, 2048));
}

// The error box's message: its one static control with text.
BOOL CALLBACK PrintMessage(HWND child, LPARAM) {
    char kind[16];
    GetClassNameA(child, kind, sizeof kind);
    if (lstrcmpiA(kind, "Static") == 0 && GetWindowTextLengthW(child) > 0)
        PrintUtf8(child);
    return TRUE;
}

void PrintRect(const char* name, const RECT& r);

void PrintRect(const char* name, HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    PrintRect(name, r);
}

void PrintRect(const char* name, const RECT& r) {
    std::printf("%s %ld %ld %ld %ld\n", name, long(r.left), long(r.top), long(r.right - r.left),
                long(r.bottom - r.top));
}

void PrintLayout(HWND main, const TControls& controls) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    std::printf("dpi %d\n", dpi);
    // How the program is aware of resolutions, as its manifest asks: 2 is per monitor.
    using TContext = HANDLE(WINAPI*)(HWND);
    using TAwareness = int(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    auto context = reinterpret_cast<TContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
    auto awareness = reinterpret_cast<TAwareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (context && awareness)
        std::printf("awareness %d\n", awareness(context(main)));
    std::printf("text %d\n", WindowFontTextHeight(dpi));
    PrintRect("window", main);
    PrintRect("panel", controls.Panel);
    PrintRect("input", controls.Input);
    // The monitor the window is on, its work area, and the taskbar where the desktop has one.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromWindow(main, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        PrintRect("monitor", monitor.rcMonitor);
        PrintRect("work", monitor.rcWork);
    }
    if (HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr); taskbar && IsWindowVisible(taskbar)) {
        PrintRect("taskbar", taskbar);
        // Wine's taskbar shows each notification-area icon as a window of its own.
        if (HWND icon = FindWindowExA(taskbar, nullptr, "__wine_tray_icon", nullptr))
            PrintRect("icon", icon);
    }
}

// A tip shown on the screen: its text, which a tip control answers WM_GETTEXT with.
BOOL CALLBACK PrintTip(HWND window, LPARAM) {
    char kind[32];
    GetClassNameA(window, kind, sizeof kind);
    if (lstrcmpiA(kind, "tooltips_class32") == 0 && IsWindowVisible(window)) {
        wchar_t text[256];
        PrintUtf8(text, int(SendMessageW(window, WM_GETTEXT, 256, LPARAM(text))));
        std::puts("");
    }
    return TRUE;
}

// The probe reads the window in the screen's own pixels, as the program sees them (it is aware
// of each monitor's resolution by its manifest). A program unaware of resolutions is handed
// coordinates and a resolution scaled to 96 pixels per inch where the system scales such programs,
// as Windows and Wine 10 do (Wine 8 does not).
void BeAwareOfEachMonitor() {
    using TSetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    auto set = reinterpret_cast<TSetContext>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext")));
    if (set)
        set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

} // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY); // the text as it is, CR LF and all
    BeAwareOfEachMonitor();
    if (argc == 2 &&
        (std::strcmp(argv[1], "box") == 0 || std::strcmp(argv[1], "box-caption") == 0)) {
        // The program's box, whatever its caption: the only dialog on the test's desktop.
        HWND box = FindWindowW(L"#32770", nullptr);
        if (!box)
            return 1;
        if (std::strcmp(argv[1], "box") == 0)
            EnumChildWindows(box, PrintMessage, 0);
        else
            PrintUtf8(box);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "tip") == 0) {
        EnumWindows(PrintTip, 0);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "clipboard") == 0) {
        if (!OpenClipboard(nullptr))
            return 1;
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            std::fputs(static_cast<const char*>(GlobalLock(data)), stdout);
            GlobalUnlock(data);
        }
        CloseClipboard();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "unicode-clipboard") == 0) { // in UTF-8
        if (!OpenClipboard(nullptr))
            return 1;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
            PrintUtf8(text, lstrlenW(text));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "code-page") == 0) { // of a process started as this
        std::printf("%u\n", GetACP());
        return 0;
    }
    HWND main = FindWindowA("TfQuelt", "Quelt Client 0.1");
    if (!main || argc < 2)
        return 2;
    TControls controls;
    EnumChildWindows(main, Collect, reinterpret_cast<LPARAM>(&controls));
    if (std::strcmp(argv[1], "text") == 0) {
        const LRESULT length = SendMessageA(controls.Pane, WM_GETTEXTLENGTH, 0, 0);
        std::string text(std::size_t(length) + 1, '\0');
        SendMessageA(controls.Pane, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()));
        std::fwrite(text.data(), 1, std::strlen(text.c_str()), stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "pane") == 0) { // its client area on the screen: "left top"
        POINT origin{0, 0};
        ClientToScreen(controls.Pane, &origin);
        std::printf("%ld %ld\n", long(origin.x), long(origin.y));
        return 0;
    }
    if (std::strcmp(argv[1], "selection") == 0) { // the input line's, as "start end"
        DWORD start = 0, end = 0;
        SendMessageA(controls.Input, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        std::printf("%lu %lu\n", static_cast<unsigned long>(start),
                    static_cast<unsigned long>(end));
        return 0;
    }
    if (std::strcmp(argv[1], "input") == 0) { // the input line: its password character's code
        // (0 while what is typed shows), a space, and the text it holds, as its bytes; asked of
        // the control, since GetWindowText reads another program's control only as created
        const auto mask = SendMessageA(controls.Input, EM_GETPASSWORDCHAR, 0, 0);
        const LRESULT length = SendMessageA(controls.Input, WM_GETTEXTLENGTH, 0, 0);
        std::string text(std::size_t(length) + 1, '\0');
        SendMessageA(controls.Input, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()));
        std::printf("%u %s", unsigned(mask), text.c_str());
        return 0;
    }
    if (std::strcmp(argv[1], "focus") == 0) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info);
        std::puts(info.hwndFocus == controls.Input  ? "input"
                  : info.hwndFocus == controls.Pane ? "pane"
                                                    : "other");
        return 0;
    }
    if (std::strcmp(argv[1], "layout") == 0) {
        PrintLayout(main, controls);
        return 0;
    }
    return 2;
}
