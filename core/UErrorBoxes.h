#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <string>

// The error box's rules, the same in every shell: the text it shows for a message, and one box
// at a time. A shell gives the call that shows one box and returns when the user closed it.
class TErrorBoxes {
public:
    using ShowBox = std::function<void(const std::string& text)>;

    explicit TErrorBoxes(ShowBox show) : FShow(std::move(show)) {}

    // The box's text: the message, plus a period when its last byte is above '.'.
    static std::string MessageText(const std::string& message);

    // Shows the box for the error; while one is open, later messages wait their turn (each
    // once), so a repeating failure cannot pile up boxes.
    void Report(std::exception_ptr error) noexcept;

    // True while a box is open.
    bool Open() const { return FOpen; }

private:
    void Show(const std::string& message);

    ShowBox FShow;
    bool FOpen = false;
    std::deque<std::string> FWaiting;
};
