/*
 * Converts text between UTF-8 and UTF-16 with the Windows conversion calls, and turns a system
 * error number into a sentence. Both conversions ask for the length first and then fill a string
 * of exactly that size; the error text arrives in UTF-16 and takes the same way back to UTF-8.
 */
#include "USystemText.h"

#include <windows.h>

std::string DescribeSystemError(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string described = length ? Utf8Of(std::wstring_view(text, length)) : "System error.";
    // The system allocated this buffer, so it is freed once copied; when the lookup failed it is
    // still null, which LocalFree accepts.
    LocalFree(text);
    // "Access is denied.\r\n" loses its line break and period here, and gets one period back
    // below.
    while (!described.empty() && (described.back() == '\n' || described.back() == '\r' ||
                                  described.back() == ' ' || described.back() == '.'))
        described.pop_back();
    return described + ".";
}

std::wstring Widened(std::string_view utf8) {
    // The system call treats a length of 0 as an error, so empty text is answered first.
    if (utf8.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), size);
    return wide;
}

std::string Utf8Of(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}
