#pragma once

#include "UOutputPane.h"

#include <windows.h>

// The output pane as the log sees it: lines appended at the end of the window's read-only
// multi-line edit control, which keeps all of them (its text limit is lifted).
class TEditPane : public IOutputPane {
public:
    explicit TEditPane(HWND memo);

    // Appends the line and CR LF at the very end, which puts the caret there (cancelling any
    // selection), and scrolls the caret into view. Bytes go in as the system's ANSI characters.
    void AppendLine(std::string_view line) override;

private:
    HWND FMemo;
};
