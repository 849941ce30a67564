#pragma once

#include "EQueltError.h"

// A failure to open, create, write or close a day file. The message names the condition the
// user can act on, not the raw number, except for conditions without a name of their own.
class EInOutError : public EQueltError {
public:
    enum class Condition { FileNotFound, PathNotFound, TooManyOpenFiles, AccessDenied, Other };

    EInOutError(Condition condition, int code);
    // Classifies a system error number (errno, or a Win32 error code on Windows). creating: the
    // call was the create after a failed open, where "no such file" means a directory on the
    // way is missing. Defined beside the day file's system calls.
    static EInOutError FromSystem(int code, bool creating);
    // The create of a day file that did not exist yet failed with the system's error code and
    // its description (reason). Where the folder refuses the program its file, the message
    // names the folder and says what to do, after the condition's own message: the log goes
    // beside the program, and a folder such as Program Files is not the player's to write.
    static EInOutError NotMade(int code, const std::string& name, const std::string& reason);

    Condition Kind() const { return FCondition; }
    int Code() const { return FCode; }
    // How many bytes at the start of the text being written were logged in whole lines before
    // the failure, so that a caller can offer the rest again later.
    std::size_t Handled() const { return FHandled; }
    void SetHandled(std::size_t handled) { FHandled = handled; }

private:
    EInOutError(Condition condition, int code, const std::string& message);

    Condition FCondition;
    int FCode;
    std::size_t FHandled = 0;
};
