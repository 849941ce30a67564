#pragma once

#include <string_view>

// Where the log shows received lines: the window's output pane, or a test's recorder.
class IOutputPane {
public:
    virtual ~IOutputPane() = default;
    // Appends one line (8-bit text, no line break) at the end of the pane.
    virtual void AppendLine(std::string_view line) = 0;
};
