#include "UAnsiCharset.h"

namespace {

// 0x80 to 0x9F: Windows-1252's punctuation and letters where Latin-1 has control characters.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

} // namespace

char16_t TAnsiCharset::Character(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? HighControls[byte - 0x80] : char16_t(byte);
}

char TAnsiCharset::Byte(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<char>(character);
    for (int i = 0; i < 32; ++i)
        if (HighControls[i] == character)
            return static_cast<char>(0x80 + i);
    return '?';
}

std::u16string TAnsiCharset::Characters(std::string_view bytes) {
    std::u16string characters(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        characters[i] = Character(static_cast<unsigned char>(bytes[i]));
    return characters;
}

// A character outside the basic plane comes as two surrogates, each of which the set lacks:
// it becomes one '?', not two.
std::string TAnsiCharset::Bytes(std::u16string_view characters) {
    std::string bytes;
    bytes.reserve(characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char16_t c = characters[i];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < characters.size() &&
                          characters[i + 1] >= 0xDC00 && characters[i + 1] <= 0xDFFF;
        bytes += pair ? '?' : Byte(c);
        i += pair ? 1 : 0;
    }
    return bytes;
}
