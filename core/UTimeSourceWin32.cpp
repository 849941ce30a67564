#include "UTimeSource.h"

#include <windows.h>

TLocalTime TSystemTimeSource::Now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute};
}

// The user's locale keeps its time separator as a setting of its own.
std::optional<std::string> TSystemTimeSource::TimeSeparator() {
    char separator[8];
    const int length =
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, sizeof separator);
    if (length <= 0)
        return std::nullopt;
    return std::string(separator, static_cast<std::size_t>(length - 1));
}
