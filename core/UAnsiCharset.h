#pragma once

#include <string>
#include <string_view>

// A byte's character, the same in both programs and for everything a player meets: the pane's
// picture, what a screen reader is told, the input line and the clipboard. The game's text is
// 8-bit, one byte a character, in the ANSI character set of the window's design: Windows-1252,
// whatever the system's own code page. Its five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// keep their own code points, as Windows maps them, and show as the font shows those. The wire
// and the day file keep the bytes as they came.
class TAnsiCharset {
public:
    // The character of a byte.
    static char16_t Character(unsigned char byte);
    // The byte of a character; '?' for a character the set does not have.
    static char Byte(char32_t character);

    // A text of bytes as characters, one for one, and back.
    static std::u16string Characters(std::string_view bytes);
    static std::string Bytes(std::u16string_view characters);
};
