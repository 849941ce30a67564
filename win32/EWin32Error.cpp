#include "EWin32Error.h"

#include "USystemText.h"

#include <string>

namespace {

std::string Describe(DWORD code) {
    // A call can fail without setting an error (a hook that vetoes a window, say).
    return code == ERROR_SUCCESS ? "The system refused without giving a reason."
                                 : DescribeSystemError(code);
}

} // namespace

EWin32Error::EWin32Error(DWORD code)
    : EQueltError("System Error # " + std::to_string(code) + "\r\n" + Describe(code)), FCode(code) {
}
