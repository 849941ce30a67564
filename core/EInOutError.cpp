/*
 * Turns an error condition into the text the user reads, and adds the folder and some advice when
 * access was denied while creating the log file.
 */
#include "EInOutError.h"

namespace {

std::string MessageFor(EInOutError::Condition condition, int code) {
    using C = EInOutError::Condition;
    switch (condition) {
    case C::FileNotFound:
        return "File not found";
    case C::PathNotFound:
        return "Invalid filename";
    case C::TooManyOpenFiles:
        return "Too many open files";
    case C::AccessDenied:
        return "File access denied";
    case C::Other:
        // Has no wording of its own, so the message carries the number: code 28 gives "I/O error
        // 28".
        break;
    }
    return "I/O error " + std::to_string(code);
}

} // namespace

EInOutError::EInOutError(Condition condition, int code)
    : EInOutError(condition, code, MessageFor(condition, code)) {}

EInOutError::EInOutError(Condition condition, int code, const std::string& message)
    : EQueltError(message), FCondition(condition), FCode(code) {}

EInOutError EInOutError::NotMade(int code, const std::string& name, const std::string& reason) {
    const EInOutError plain = FromSystem(code, true);
    // Advice about moving the program fits a refusal only; other conditions keep their plain
    // message.
    if (plain.Kind() != Condition::AccessDenied)
        return plain;
    // Keeps the trailing separator: "logs/a.log" gives "logs/". Without one, npos + 1 wraps to 0
    // and the folder is empty.
    const std::string folder = name.substr(0, name.find_last_of("\\/") + 1);
    return {plain.Kind(), code,
            std::string(plain.what()) + ".\n\nQuelt cannot make its log file in the folder\n" +
                folder + "\n(" + reason +
                ")\n\nQuelt keeps its log in the folder it runs from. Move " +
                "it to a folder you can write to, such as one in your Documents."};
}
