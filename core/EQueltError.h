#pragma once

#include <stdexcept>
#include <string>

// Base of every error the program raises: its message is exactly what the error box shows.
class EQueltError : public std::runtime_error {
public:
    explicit EQueltError(const std::string& message) : std::runtime_error(message) {}
};

// A socket failure, carrying the operating system's error number and its description.
class ESocketError : public EQueltError {
public:
    ESocketError(int code, const std::string& description);
    // The operating system's (or the resolver's) error number.
    int Code() const { return FCode; }

private:
    int FCode;
};
