#pragma once

#include "UErrorBoxes.h"

#include <QString>

#include <exception>
#include <string>
#include <utility>

// The application's services that the window needs from the platform: its title, the
// executable's directory, and the top-level error handler with its error box.
class TApplication {
public:
    // exePath: the running executable's full path.
    explicit TApplication(const QString& exePath);

    // The title made from an executable's path: the name after the last separator, cut at its
    // first period, every character after the first in lower case.
    static QString TitleFrom(const QString& exePath);
    // The error box's text: the message, plus a period when its last byte is above '.'.
    static std::string MessageText(const std::string& message) {
        return TErrorBoxes::MessageText(message);
    }

    const QString& Title() const { return FTitle; }
    // The executable's directory with its trailing separator, in the file system's encoding.
    const std::string& ExecutableDirectory() const { return FDirectory; }

    // Runs a handler; whatever it throws stops here and is shown in the error box, so that no
    // error crosses Qt's event dispatch.
    template <typename Handler> void Guard(Handler&& handler) noexcept {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }

    // Shows the error box for the current error; while one is open, later messages wait their
    // turn (each once), so a repeating failure cannot pile up boxes.
    void HandleException(std::exception_ptr error) noexcept { FBoxes.Report(error); }

    // True while the error box is open.
    bool ErrorBoxOpen() const { return FBoxes.Open(); }

private:
    void ShowErrorBox(const std::string& text);

    QString FTitle;
    std::string FDirectory;
    TErrorBoxes FBoxes{[this](const std::string& text) { ShowErrorBox(text); }};
};
