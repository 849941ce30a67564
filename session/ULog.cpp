#include "ULog.h"

#include "EInOutError.h"
#include "UDayFile.h"

#include <vector>

namespace {

void TwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

struct TLineSpan {
    std::size_t End;       // offset in the file text just past this line's CR LF
    std::size_t TextStart; // offset of the line's text (after the stamp)
    std::size_t TextLength;
    std::size_t InputEnd; // offset in the caller's text just past this line's break
    std::string PaneStamp;
};

} // namespace

TLog::TLog(std::string prefix, ITimeSource& time) : FPrefix(std::move(prefix)), FTime(time) {}

std::string TLog::FileName(const TLocalTime& day) const {
    std::string name = FPrefix;
    TwoDigits(name, day.Year % 100);
    TwoDigits(name, day.Month);
    TwoDigits(name, day.Day);
    return name + ".log";
}

std::string TLog::Stamp(const TLocalTime& t, const std::optional<std::string>& separator) {
    std::string stamp;
    TwoDigits(stamp, t.Hour);
    if (!separator || separator->size() > 1)
        stamp += ':';
    else
        stamp += *separator;
    TwoDigits(stamp, t.Minute);
    stamp += ' ';
    return stamp;
}

void TLog::Write(std::string_view text, IOutputPane* pane) {
    TDayFile file(FileName(FTime.Now()));
    const std::optional<std::string> separator = FTime.TimeSeparator();

    // The whole chunk goes to the file in one write; the spans remember where each line is so
    // that a failure part-way can keep exactly the whole lines before it.
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 16);
    std::vector<TLineSpan> lines;
    std::size_t textStart = 0;
    bool open = false; // a line has begun and not yet ended
    auto beginLine = [&] {
        out += Stamp(FTime.Now(), separator);
        textStart = out.size();
        open = true;
    };
    auto endLine = [&](std::size_t inputEnd) {
        if (!open)
            beginLine();
        const std::size_t length = out.size() - textStart;
        out += "\r\n";
        lines.push_back({out.size(), textStart, length, inputEnd,
                         pane ? Stamp(FTime.Now(), separator) : std::string()});
        open = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            continue;
        if (c == '\r' || c == '\n') {
            if (c == '\r') {
                std::size_t next = i + 1;
                while (next < text.size() && text[next] == '\0')
                    ++next;
                if (next < text.size() && text[next] == '\n')
                    i = next;
            }
            endLine(i + 1);
            continue;
        }
        if (!open)
            beginLine();
        out += c;
    }
    if (open)
        endLine(text.size());

    int error = 0;
    const std::size_t written = file.Append(out, error);
    std::size_t whole = 0;
    while (whole < lines.size() && lines[whole].End <= written)
        ++whole;
    const std::size_t kept = whole ? lines[whole - 1].End : 0;
    // A partly written line is cut off the file's end; the size is asked for only then, which
    // spares every tick a call.
    if (error != 0 && written > kept) {
        const std::int64_t size = file.Size();
        if (size >= 0)
            file.Truncate(size - static_cast<std::int64_t>(written - kept));
    }
    if (pane)
        for (std::size_t k = 0; k < whole; ++k) {
            const TLineSpan& l = lines[k];
            pane->AppendLine(l.PaneStamp, std::string_view(out).substr(l.TextStart, l.TextLength));
        }
    if (error != 0) {
        EInOutError e = EInOutError::FromSystem(error, false);
        e.SetHandled(whole ? lines[whole - 1].InputEnd : 0);
        throw e;
    }
    try {
        file.Close();
    } catch (EInOutError& e) {
        e.SetHandled(text.size());
        throw;
    }
}
