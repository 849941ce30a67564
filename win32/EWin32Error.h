#pragma once

#include "EQueltError.h"

#include <windows.h>

// A system call of the Windows program failed: the error box shows the system's error number
// and its own description, as it does for a socket's.
class EWin32Error : public EQueltError {
public:
    explicit EWin32Error(DWORD code);
    // The calling thread's last error, as the failed call left it; clear it (SetLastError(0))
    // before the call, so that an error an earlier call left is not taken for its own.
    static EWin32Error Last() { return EWin32Error(GetLastError()); }

    // Runs a system call that tells of its failure by a null or zero result, with the last
    // error cleared before it, and raises the error it left; else returns the result.
    template <class F> static auto Checked(F call) {
        SetLastError(ERROR_SUCCESS);
        auto result = call();
        if (!result)
            throw Last();
        return result;
    }

    DWORD Code() const { return FCode; }

private:
    DWORD FCode;
};
