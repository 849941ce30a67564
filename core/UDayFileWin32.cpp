#include "UDayFile.h"

#include "EInOutError.h"
#include "USystemText.h"

#include <windows.h>

EInOutError EInOutError::FromSystem(int code, bool creating) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return {creating ? Condition::PathNotFound : Condition::FileNotFound, code};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return {Condition::PathNotFound, code};
    case ERROR_TOO_MANY_OPEN_FILES:
        return {Condition::TooManyOpenFiles, code};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return {Condition::AccessDenied, code};
    default: // e.g. 32, a file another program holds open without sharing it
        return {Condition::Other, code};
    }
}

namespace {

HANDLE Raw(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

// The name as the wide calls take it. One as long as MAX_PATH or longer goes in the \\?\ form,
// which the system takes past that limit, for a full path only.
std::wstring SystemName(const std::string& name) {
    std::wstring wide = Widened(name);
    if (wide.size() < MAX_PATH || wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    full.resize(GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
    if (full.empty())
        return wide;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

HANDLE OpenForAppend(const std::wstring& name, DWORD disposition) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end, as O_APPEND.
    return CreateFileW(name.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

TDayFile::TDayFile(const std::string& name) : FName(name) {
    const std::wstring systemName = SystemName(name);
    HANDLE h = OpenForAppend(systemName, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
        h = OpenForAppend(systemName, CREATE_NEW);
    else if (h == INVALID_HANDLE_VALUE)
        throw EInOutError::FromSystem(static_cast<int>(GetLastError()), false);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        throw EInOutError::NotMade(static_cast<int>(code), name, DescribeSystemError(code));
    }
    FHandle = reinterpret_cast<std::intptr_t>(h);
}

TDayFile::~TDayFile() {
    if (FHandle != 0)
        CloseHandle(Raw(FHandle));
}

std::size_t TDayFile::Append(std::string_view data, int& error) {
    std::size_t done = 0;
    error = 0;
    while (done < data.size()) {
        const std::size_t left = data.size() - done;
        const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(Raw(FHandle), data.data() + done, chunk, &written, nullptr)) {
            error = static_cast<int>(GetLastError());
            break;
        }
        if (written == 0) {
            error = ERROR_HANDLE_DISK_FULL;
            break;
        }
        done += written;
    }
    return done;
}

// The append-only handle cannot move the end of the file; a second handle with write access
// can, when the system lets it.
void TDayFile::Truncate(std::int64_t size) {
    HANDLE h =
        CreateFileW(SystemName(FName).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER end;
    end.QuadPart = size;
    if (SetFilePointerEx(h, end, nullptr, FILE_BEGIN))
        SetEndOfFile(h);
    CloseHandle(h);
}

std::int64_t TDayFile::Size() const {
    LARGE_INTEGER size;
    return GetFileSizeEx(Raw(FHandle), &size) ? size.QuadPart : -1;
}

void TDayFile::Close() {
    HANDLE h = Raw(FHandle);
    FHandle = 0;
    if (!CloseHandle(h))
        throw EInOutError::FromSystem(static_cast<int>(GetLastError()), false);
}
