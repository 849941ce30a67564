// A byte's character against the system's own Windows-1252 tables: Windows' on Windows (under
// Wine), iconv's on Linux.
#include "UAnsiCharset.h"

#include <gtest/gtest.h>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

// The system's character for a byte of Windows-1252, or 0 where the system has none.
char16_t SystemCharacter(unsigned char byte) {
#ifdef _WIN32
    wchar_t wide = 0;
    const char in = static_cast<char>(byte);
    return MultiByteToWideChar(1252, 0, &in, 1, &wide, 1) == 1 ? char16_t(wide) : 0;
#else
    const iconv_t convert = iconv_open("UTF-16LE", "WINDOWS-1252");
    if (convert == iconv_t(-1))
        return 0;
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* from = &in;
    char* to = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    const bool done = iconv(convert, &from, &inLeft, &to, &outLeft) != std::size_t(-1);
    iconv_close(convert);
    return done ? char16_t(out[0] | out[1] << 8) : 0;
#endif
}

TEST(AnsiCharsetTest, EveryByteIsItsWindows1252CharacterAndBack) {
    const unsigned char undefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char16_t system = SystemCharacter(byte);
        // Where the system's table has no character (iconv's undefined five), the byte keeps
        // its own code point, as Windows' table gives it.
        const bool isUndefined =
            std::find(std::begin(undefined), std::end(undefined), byte) != std::end(undefined);
        EXPECT_EQ(TAnsiCharset::Character(byte), system ? system : char16_t(byte)) << b;
        if (isUndefined) {
            EXPECT_EQ(TAnsiCharset::Character(byte), char16_t(byte)) << b;
        }
        EXPECT_EQ(TAnsiCharset::Byte(TAnsiCharset::Character(byte)), static_cast<char>(byte)) << b;
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(TAnsiCharset::Bytes(TAnsiCharset::Characters(all)), all);
}

TEST(AnsiCharsetTest, ACharacterOutsideTheSetIsOneQuestionMark) {
    EXPECT_EQ(TAnsiCharset::Bytes(u"caf\u00e9 \u201cok\u201d \u20ac5"), "caf\xe9 \x93ok\x94 \x80"
                                                                        "5");
    EXPECT_EQ(TAnsiCharset::Bytes(u"\u0416\u3042"), "??");                    // Cyrillic, kana
    EXPECT_EQ(TAnsiCharset::Bytes(u"a\U0001F600b"), "a?b");                   // a surrogate pair
    EXPECT_EQ(TAnsiCharset::Bytes(std::u16string(1, char16_t(0xD800))), "?"); // a lone half
    EXPECT_EQ(TAnsiCharset::Byte(U'\u0100'), '?');
}

} // namespace
