#pragma once

#include <optional>
#include <string>

// The local calendar time, as much of it as the log needs.
struct TLocalTime {
    int Year = 2000; // e.g. 2024
    int Month = 1;   // 1-12
    int Day = 1;     // 1-31
    int Hour = 0;    // 0-23
    int Minute = 0;  // 0-59
};

// The clock and the locale's time separator, behind one seam so that tests can set both.
class ITimeSource {
public:
    virtual ~ITimeSource() = default;
    // The current local time; read afresh on every call.
    virtual TLocalTime Now() = 0;
    // The locale's time separator as set, or nothing when it cannot be read.
    virtual std::optional<std::string> TimeSeparator() = 0;
};

// The system's clock and the user's time separator: the LC_TIME locale (set with setlocale by
// the program's start-up) on POSIX, the user's locale settings on Windows.
class TSystemTimeSource : public ITimeSource {
public:
    TLocalTime Now() override;
    std::optional<std::string> TimeSeparator() override;
};
