/*
 * Gets a window's DPI and system metrics at a DPI from user32 functions found at run time, falling
 * back on the screen's DPI where they are missing.
 */
#include "UResolution.h"

#include "UDesign.h"

namespace {

template <typename Function> Function User32(const char* name) {
    static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
               : nullptr;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    // Without the screen's device context there is no resolution to follow: the design's own.
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : Design::Dpi;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : Design::Dpi;
}

} // namespace

int WindowDpi(HWND window) {
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32<TGetDpiForWindow>("GetDpiForWindow");
    // Zero covers a missing function, a null window and a handle the system rejects.
    const UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    return dpi ? int(dpi) : ScreenDpi();
}

int SystemMetricAt(int index, int dpi) {
    using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
    static const auto forDpi = User32<TGetSystemMetricsForDpi>("GetSystemMetricsForDpi");
    if (forDpi)
        return forDpi(index, UINT(dpi));
    // Scales from the screen's DPI, rounding to nearest: a metric of 16 at 96 becomes 16 * 144 /
    // 96 = 24 at 144.
    return MulDiv(GetSystemMetrics(index), dpi, ScreenDpi());
}
