#pragma once

#include <windows.h>

// What the design rule measures, in a font made here as the program makes its window font: the
// height of "0" in "MS Sans Serif" of character height 11 at 96 pixels per inch, scaled to dpi.
inline int WindowFontTextHeight(int dpi) {
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontA(-MulDiv(11, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    HGDIOBJ old = SelectObject(screen, font);
    SIZE zero{};
    GetTextExtentPoint32A(screen, "0", 1, &zero);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return int(zero.cy);
}
