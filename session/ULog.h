#pragma once

#include "UOutputPane.h"
#include "UTimeSource.h"

#include <string>
#include <string_view>

// The session's day log: each call appends time-stamped lines to the file of the day on which
// the call began, and can show the same lines, stamped again, in an output pane.
class TLog {
public:
    // prefix: the path of the day files up to the date, e.g. "/opt/quelt/quelt".
    TLog(std::string prefix, ITimeSource& time);

    // Splits text into lines (CR, LF or CR LF end a line; NUL bytes are dropped), appends each
    // to the day file as stamp + line + CR LF, and to pane (when given) as stamp + line. The day
    // file is created when missing, opened and closed inside the call. Throws EInOutError; the
    // lines written before the failing one stay in the file and the pane, nothing after it.
    void Write(std::string_view text, IOutputPane* pane);

    // The day file's name for a given local date.
    std::string FileName(const TLocalTime& day) const;

    // "hh:nn " with the locale's separator applied by the program's rule.
    static std::string Stamp(const TLocalTime& t, const std::optional<std::string>& separator);

private:
    const std::string FPrefix;
    ITimeSource& FTime;
};
