#pragma once

// The character rule's tests run at whatever ANSI code page the system has, and again under
// each code page of the table in CMakeLists.txt (windows_code_page_*): a process takes its code
// page from the locale Wine starts it in (LC_ALL, which Wine reads itself where glibc lacks the
// locale), and a child a Windows process starts takes its parent's, so each case is a process
// of its own. There QUELT_CODE_PAGE names the code page asked for, which each test checks it
// got, so that a case that did not get its code page fails rather than passing as 1252.

#include <windows.h>

#include <cstdlib>
#include <string>

// The code page this process was started for, or 0 where none was asked for.
inline UINT CodePageAsked() {
    const char* asked = std::getenv("QUELT_CODE_PAGE");
    return asked ? UINT(std::strtoul(asked, nullptr, 10)) : 0;
}

// A game text whose characters are other ones, or none, at the same bytes in the other code
// pages (1251 reads "cafй naпve", 932 merges bytes), and its characters by the rule.
inline const std::string AnsiText = "caf\xe9 na\xefve \x93ok\x94 \x80";
inline const std::wstring AnsiCharacters = L"caf\u00e9 na\u00efve \u201cok\u201d \u20ac";
