#pragma once

#include <string_view>

// Where the log shows received lines: the window's output pane, or a test's recorder.
class IOutputPane {
public:
    virtual ~IOutputPane() = default;
    // Appends one line at the end of the pane: its stamp followed by its text (8-bit text, no
    // line break). The two come apart so that a pane can tell the text from its stamp.
    virtual void AppendLine(std::string_view stamp, std::string_view text) = 0;
};
