#pragma once

#include <string>
#include <string_view>

// The Windows program keeps file names, its title and the texts of its boxes in UTF-8, and hands
// them to the system's wide-character calls: a folder or program named in any language is one
// the program can use. The game's own text stays in 8-bit characters throughout.

// The system's own description of a Windows error number, in the user's language, ending in a
// period; "System error." where the system has none.
std::string DescribeSystemError(unsigned long code);

// UTF-8 to the system's UTF-16 and back; a byte sequence that is not UTF-8 becomes U+FFFD.
std::wstring Widened(std::string_view utf8);
std::string Utf8Of(std::wstring_view wide);
