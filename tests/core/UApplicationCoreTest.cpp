// The rules both programs' application objects share: the title, the error box's text.

#include "UApplicationCore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

char32_t Lower(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
}

TEST(ApplicationCoreTest, TheTitleIsTheNameCutAtItsFirstPeriodWithTheRestInLowerCase) {
    const struct {
        std::u32string Path, Separators, Title;
    } cases[] = {
        {U"/usr/bin/quelt", U"/", U"quelt"},
        {U"/opt/Q/QUELT", U"/", U"Quelt"},
        {U"/a.b/MyClient.x.y", U"/", U"Myclient"}, // a period in a folder's name is no cut
        {U"quelt", U"/", U"quelt"},
        {U"/x/.hidden", U"/", U""},
        {U"/x/q", U"/", U"q"},
        {U"/x/\u00C9CLAIR", U"/", U"\u00C9clair"}, // the first character stays as it is
        {U"C:\\Games\\Quelt.exe", U"\\/", U"Quelt"},
        {U"C:/Games/QUELT.EXE", U"\\/", U"Quelt"},
        {U"dir\\Quelt.exe", U"/", U"dir\\quelt"}, // a backslash is no separator on Linux
    };
    for (const auto& c : cases)
        EXPECT_TRUE(TApplicationCore::TitleFrom(c.Path, c.Separators, Lower) == c.Title)
            << std::string(c.Path.begin(), c.Path.end());
}

TEST(ApplicationCoreTest, TheDirectoryKeepsItsTrailingSeparator) {
    TApplicationCore posix("/opt/quelt/quelt", "/", [](const std::string&) {});
    EXPECT_EQ(posix.ExecutableDirectory(), "/opt/quelt/");
    TApplicationCore windows("C:\\Games\\Quelt.exe", "\\/", [](const std::string&) {});
    EXPECT_EQ(windows.ExecutableDirectory(), "C:\\Games\\");
}

struct MessageCase {
    std::string Message;
    std::string Shown;
};

TEST(ErrorBoxesTest, AMessageGetsAPeriodOnlyWhenItsLastByteIsAboveOne) {
    for (const MessageCase& c : {MessageCase{"Not Connected", "Not Connected."},
                                 {"File access denied", "File access denied."},
                                 {"I/O error 28", "I/O error 28."},
                                 {"Connect timed out.", "Connect timed out."},
                                 {"Why?", "Why?."},
                                 {"Stop!", "Stop!"},
                                 {"(see log)", "(see log)"},
                                 {"trailing ", "trailing "},
                                 {"break\r\n", "break\r\n"},
                                 {"dash-", "dash-"},
                                 {"slash/", "slash/."},
                                 {"", ""},
                                 {"high\xe9", "high\xe9."}})
        EXPECT_EQ(TErrorBoxes::MessageText(c.Message), c.Shown) << c.Message;
}

} // namespace
