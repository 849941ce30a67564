/*
 * Builds a socket error's two-line message from its number and description.
 */
#include "EQueltError.h"

ESocketError::ESocketError(int code, const std::string& description)
    : EQueltError("Socket Error # " + std::to_string(code) + "\r\n" + description), FCode(code) {}
