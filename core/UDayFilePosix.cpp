#include "UDayFile.h"

#include "EInOutError.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

EInOutError EInOutError::FromSystem(int code, bool creating) {
    switch (code) {
    case ENOENT:
        return {creating ? Condition::PathNotFound : Condition::FileNotFound, code};
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return {Condition::PathNotFound, code};
    case EMFILE:
    case ENFILE:
        return {Condition::TooManyOpenFiles, code};
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return {Condition::AccessDenied, code};
    default:
        return {Condition::Other, code};
    }
}

TDayFile::TDayFile(const std::string& name) : FName(name) {
    FHandle = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (FHandle < 0 && errno == ENOENT)
        FHandle = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    else if (FHandle < 0)
        throw EInOutError::FromSystem(errno, false);
    if (FHandle < 0) {
        const int code = errno;
        throw EInOutError::NotMade(code, name, std::string(std::strerror(code)) + ".");
    }
}

TDayFile::~TDayFile() {
    if (FHandle >= 0)
        ::close(static_cast<int>(FHandle));
}

std::size_t TDayFile::Append(std::string_view data, int& error) {
    std::size_t done = 0;
    error = 0;
    while (done < data.size()) {
        const ssize_t n =
            ::write(static_cast<int>(FHandle), data.data() + done, data.size() - done);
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

void TDayFile::Truncate(std::int64_t size) {
    // After a failed write, whose error is the one reported: a file that cannot be cut either
    // keeps the partial line, with nothing more to say about it.
    if (::ftruncate(static_cast<int>(FHandle), static_cast<off_t>(size)) != 0)
        return;
}

std::int64_t TDayFile::Size() const {
    return ::lseek(static_cast<int>(FHandle), 0, SEEK_END);
}

void TDayFile::Close() {
    const int h = static_cast<int>(FHandle);
    FHandle = -1;
    if (::close(h) != 0 && errno != EINTR)
        throw EInOutError::FromSystem(errno, false);
}
