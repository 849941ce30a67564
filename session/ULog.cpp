#include "ULog.h"

#include "EInOutError.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

void TwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// Closes the day file on every path out of Write.
class TDayFile {
public:
    explicit TDayFile(const std::string& name) {
        FHandle = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (FHandle < 0 && errno == ENOENT)
            FHandle = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        else if (FHandle < 0)
            throw EInOutError::FromErrno(errno, false);
        if (FHandle < 0)
            throw EInOutError::FromErrno(errno, true);
    }
    ~TDayFile() {
        if (FHandle >= 0)
            ::close(FHandle);
    }
    TDayFile(const TDayFile&) = delete;
    TDayFile& operator=(const TDayFile&) = delete;

    // Appends all of data; returns how much was written before a failure, and its error.
    std::size_t Append(std::string_view data, int& error) {
        std::size_t done = 0;
        error = 0;
        while (done < data.size()) {
            ssize_t n = ::write(FHandle, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    // Cuts off a partly written line so the file keeps only whole lines.
    void Truncate(off_t size) { (void)::ftruncate(FHandle, size); }

    off_t Size() const { return ::lseek(FHandle, 0, SEEK_END); }

    void Close() {
        const int h = FHandle;
        FHandle = -1;
        if (::close(h) != 0 && errno != EINTR)
            throw EInOutError::FromErrno(errno, false);
    }

private:
    int FHandle = -1;
};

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

    const off_t before = file.Size();
    int error = 0;
    const std::size_t written = file.Append(out, error);
    std::size_t whole = 0;
    while (whole < lines.size() && lines[whole].End <= written)
        ++whole;
    const std::size_t kept = whole ? lines[whole - 1].End : 0;
    if (error != 0 && written > kept && before >= 0)
        file.Truncate(before + static_cast<off_t>(kept));
    if (pane)
        for (std::size_t k = 0; k < whole; ++k) {
            const TLineSpan& l = lines[k];
            pane->AppendLine(l.PaneStamp + out.substr(l.TextStart, l.TextLength));
        }
    if (error != 0) {
        EInOutError e = EInOutError::FromErrno(error, false);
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
