#include "UEditPane.h"

#include <string>

TEditPane::TEditPane(HWND memo) : FMemo(memo) {
    // Zero lifts a multi-line edit control's limit as far as it goes (its default is 32 K).
    SendMessageA(FMemo, EM_SETLIMITTEXT, 0, 0);
}

void TEditPane::AppendLine(std::string_view line) {
    std::string text(line);
    text += "\r\n";
    const int end = GetWindowTextLengthA(FMemo);
    SendMessageA(FMemo, EM_SETSEL, WPARAM(end), LPARAM(end));
    SendMessageA(FMemo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(FMemo, EM_SCROLLCARET, 0, 0);
}
