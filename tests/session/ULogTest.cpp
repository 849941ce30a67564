#include "ULog.h"

#include "EInOutError.h"
#include "LogTest.h"

#include <cerrno>

namespace {

using namespace std::string_literals;

struct SplitCase {
    std::string Text;
    std::vector<std::string> Lines;
};

// Names each case by its text in the test list, escaped.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Text);
}

class LogSplitTest : public LogTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(LogSplitTest, WritesEachLineStampedToFileAndPane) {
    const SplitCase& c = GetParam();
    Log.Write(c.Text, &Pane);
    EXPECT_EQ(ReadFile(DayFile()), FileLines(c.Lines));
    std::vector<std::string> shown;
    for (const auto& l : c.Lines)
        shown.push_back("09:05 " + l);
    EXPECT_EQ(Pane.Lines, shown);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, LogSplitTest,
    ::testing::Values(SplitCase{"abc", {"abc"}}, SplitCase{"a\r\nb\n", {"a", "b"}},
                      SplitCase{"a\n\rb", {"a", "", "b"}}, SplitCase{"\r\n", {""}},
                      SplitCase{"", {}}, SplitCase{"a\rb\r", {"a", "b"}},
                      SplitCase{"\nabc", {"", "abc"}}, SplitCase{"a\r\r\n\n", {"a", "", ""}},
                      // NUL is dropped and the text after it kept (telnet sends CR as CR NUL).
                      SplitCase{"ab\0cd"s, {"abcd"}}, SplitCase{"x\r\0y"s, {"x", "y"}},
                      SplitCase{"a\r\0\nb"s, {"a", "b"}}, SplitCase{"\0"s, {}},
                      SplitCase{"\0\r\n"s, {""}},
                      SplitCase{"\x01\x1b[1m\x7f\x80\xff%s<b>"s,
                                {"\x01\x1b[1m\x7f\x80\xff%s<b>"s}}));

TEST_F(LogTest, StampUsesTheLocaleSeparatorByTheOneCharacterRule) {
    const TLocalTime t{2024, 6, 15, 0, 7};
    EXPECT_EQ(TLog::Stamp(t, ":"), "00:07 ");
    EXPECT_EQ(TLog::Stamp(t, "."), "00.07 ");
    EXPECT_EQ(TLog::Stamp(t, ""), "0007 ");
    EXPECT_EQ(TLog::Stamp(t, "::"), "00:07 ");
    EXPECT_EQ(TLog::Stamp(t, std::nullopt), "00:07 ");
    EXPECT_EQ(TLog::Stamp({2024, 6, 15, 23, 59}, "h"), "23h59 ");
}

TEST_F(LogTest, DayFileNameIsPrefixYymmddLog) {
    EXPECT_EQ(Log.FileName({2024, 6, 15, 0, 0}), Dir.Prefix() + "quelt240615.log");
    EXPECT_EQ(Log.FileName({2000, 1, 2, 0, 0}), Dir.Prefix() + "quelt000102.log");
    EXPECT_EQ(Log.FileName({2099, 12, 31, 0, 0}), Dir.Prefix() + "quelt991231.log");
}

TEST_F(LogTest, AppendsToAnExistingFileWithoutTouchingItsBytes) {
    WriteFile(DayFile(), "old \x01 bytes with no break");
    Log.Write("new\n", nullptr);
    EXPECT_EQ(ReadFile(DayFile()), "old \x01 bytes with no break09:05 new\r\n");
    EXPECT_TRUE(Pane.Lines.empty());
}

TEST_F(LogTest, EmptyTextCreatesTheDayFileEmpty) {
    Log.Write("", &Pane);
    ASSERT_TRUE(std::filesystem::exists(DayFile()));
    EXPECT_EQ(ReadFile(DayFile()), "");
    EXPECT_TRUE(Pane.Lines.empty());
}

TEST_F(LogTest, MidnightDuringACallKeepsTheDayTheCallBeganOn) {
    Time.Queue = {{2024, 6, 14, 23, 59}, {2024, 6, 14, 23, 59}, {2024, 6, 15, 0, 0}};
    Log.Write("a\nb\n", &Pane);
    EXPECT_EQ(ReadFile(Dir.Path() / "quelt240614.log"), "23:59 a\r\n00:00 b\r\n");
    EXPECT_FALSE(std::filesystem::exists(DayFile()));
    // The pane's stamp is read separately: a minute boundary between the two shows.
    EXPECT_EQ(Pane.Lines, (std::vector<std::string>{"00:00 a", "00:00 b"}));

    Log.Write("c", nullptr);
    EXPECT_EQ(ReadFile(DayFile()), "00:00 c\r\n");
    EXPECT_EQ(ReadFile(Dir.Path() / "quelt240614.log"), "23:59 a\r\n00:00 b\r\n");
}

TEST_F(LogTest, MissingDirectoryIsAnInvalidFilename) {
    TLog lost(Dir.Prefix() + "gone/quelt", Time);
    try {
        lost.Write("x", &Pane);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Invalid filename");
    }
    EXPECT_TRUE(Pane.Lines.empty());
}

TEST(InOutErrorTest, MessageFollowsTheCondition) {
    using C = EInOutError::Condition;
    EXPECT_STREQ(EInOutError(C::FileNotFound, 2).what(), "File not found");
    EXPECT_STREQ(EInOutError(C::PathNotFound, 3).what(), "Invalid filename");
    EXPECT_STREQ(EInOutError(C::TooManyOpenFiles, 24).what(), "Too many open files");
    EXPECT_STREQ(EInOutError(C::AccessDenied, 13).what(), "File access denied");
    EXPECT_STREQ(EInOutError(C::Other, 32).what(), "I/O error 32");
}

// Only a folder that refuses the file gets the folder and the advice; a folder that is gone, or
// a program out of handles, is not helped by moving the program.
TEST(InOutErrorTest, ACreateThatFailsNamesTheFolderOnlyWhereItIsRefused) {
#ifdef _WIN32
    constexpr int Refused = 5, Gone = 3, OutOfHandles = 4;
#else
    constexpr int Refused = EACCES, Gone = ENOENT, OutOfHandles = EMFILE;
#endif
    const EInOutError refused = EInOutError::NotMade(Refused, "/opt/Quelt/quelt240615.log", "No.");
    EXPECT_EQ(refused.Kind(), EInOutError::Condition::AccessDenied);
    EXPECT_EQ(refused.Code(), Refused);
    EXPECT_EQ(std::string(refused.what())
                  .rfind("File access denied.\n\nQuelt cannot make its log "
                         "file in the folder\n/opt/Quelt/\n(No.)\n\n",
                         0),
              0u)
        << refused.what();
    EXPECT_STREQ(EInOutError::NotMade(Gone, "/gone/quelt240615.log", "No.").what(),
                 "Invalid filename");
    EXPECT_STREQ(EInOutError::NotMade(OutOfHandles, "/opt/Quelt/quelt240615.log", "No.").what(),
                 "Too many open files");
}

} // namespace
