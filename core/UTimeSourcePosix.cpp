#include "UTimeSource.h"

#include <ctime>
#include <langinfo.h>
#include <string_view>

TLocalTime TSystemTimeSource::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
}

// The locale gives a whole time format (e.g. "%H:%M:%S" or "%H.%M.%S"); its separator is the
// literal text between the hour and the minute fields.
std::optional<std::string> TSystemTimeSource::TimeSeparator() {
    const char* format = nl_langinfo(T_FMT);
    if (!format)
        return std::nullopt;
    std::string_view f(format);
    if (f.find("%T") != f.npos || f.find("%R") != f.npos || f.find("%r") != f.npos)
        return ":";
    std::size_t hour = f.npos;
    for (const char* field : {"%H", "%I", "%k", "%l", "%OH", "%OI"}) {
        hour = f.find(field);
        if (hour != f.npos) {
            hour += std::string_view(field).size();
            break;
        }
    }
    if (hour == f.npos)
        return std::nullopt;
    const std::size_t minute = f.find('%', hour);
    if (minute == f.npos || f.substr(minute, 2) != "%M")
        return std::nullopt;
    return std::string(f.substr(hour, minute - hour));
}
