/*
 * Turns exceptions into message boxes shown one after another. FOpen marks the time FShow is
 * running: a Report arriving within that call only queues its text, and the outer Report shows the
 * queue once its own box is closed.
 */
#include "UErrorBoxes.h"

#include <algorithm>

std::string TErrorBoxes::MessageText(const std::string& message) {
    // Letters, digits and '?' get the period, while '!' and ')' do not. The cast makes UTF-8 bytes
    // from 0x80 up count as above '.' where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void TErrorBoxes::Report(std::exception_ptr error) noexcept {
    std::string message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    try {
        if (FOpen) {
            // The text in the open box is no longer in the queue, so the same message can wait
            // once behind it.
            if (std::find(FWaiting.begin(), FWaiting.end(), message) == FWaiting.end())
                FWaiting.push_back(message);
            return;
        }
        Show(message);
        while (!FWaiting.empty()) {
            const std::string next = FWaiting.front();
            FWaiting.pop_front();
            Show(next);
        }
    } catch (...) {
        FOpen = false; // nothing sensible is left to do with an error while reporting one
    }
}

void TErrorBoxes::Show(const std::string& message) {
    FOpen = true;
    FShow(MessageText(message));
    FOpen = false;
}
