#pragma once

#include "UErrorBoxes.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

// What both programs' application objects share: the executable's directory, and the
// top-level handler that stops every error a handler throws and shows it in the error box.
class TApplicationCore {
public:
    // exePath: the running executable's full path, in the file system's encoding; separators:
    // the system's path separators. show: shows one error box and returns once it is closed.
    TApplicationCore(std::string_view exePath, std::string_view separators,
                     TErrorBoxes::ShowBox show);

    // The title rule: the executable's name after the last separator, cut at its first
    // period, every character after the first turned to lower case by lower. The characters
    // are whole characters of the system's (Unicode code points, or single-byte ones).
    static std::u32string TitleFrom(std::u32string_view exePath, std::u32string_view separators,
                                    char32_t (*lower)(char32_t));

    // The executable's directory with its trailing separator.
    const std::string& ExecutableDirectory() const { return FDirectory; }

    // Runs a handler; whatever it throws stops here and is shown in the error box, so that no
    // error crosses the toolkit's event dispatch.
    template <typename Handler> void Guard(Handler&& handler) noexcept {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
    // Shows the error box for the error; while one is open, later messages wait their turn
    // (each once), so a repeating failure cannot pile up boxes.
    void HandleException(std::exception_ptr error) noexcept { FBoxes.Report(error); }
    // True while the error box is open.
    bool ErrorBoxOpen() const { return FBoxes.Open(); }

private:
    std::string FDirectory;
    TErrorBoxes FBoxes;
};
