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
        break;
    }
    return "I/O error " + std::to_string(code);
}

} // namespace

EInOutError::EInOutError(Condition condition, int code)
    : EQueltError(MessageFor(condition, code)), FCondition(condition), FCode(code) {}
