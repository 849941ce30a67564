#include "ULog.h"

#include "EInOutError.h"
#include "TTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

class LogTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TTestTime Time;
    TLog Log{Dir.Prefix() + "quelt", Time};
    TRecordingPane Pane;

    std::filesystem::path DayFile() const { return Dir.Path() / "quelt240615.log"; }

    static std::string FileLines(const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& l : lines)
            out += "09:05 " + l + "\r\n";
        return out;
    }
};

struct SplitCase {
    std::string Text;
    std::vector<std::string> Lines;
};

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

TEST_F(LogTest, ReadOnlyDayFileIsAccessDeniedAndStaysUnchanged) {
    WriteFile(DayFile(), "kept\r\n");
    std::filesystem::permissions(DayFile(), std::filesystem::perms::owner_read |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
    const int rc = RunUnprivileged(
        [&] {
            try {
                Log.Write("x\ny\n", &Pane);
            } catch (const EInOutError& e) {
                return std::string(e.what()) == "File access denied" && Pane.Lines.empty() ? 0 : 2;
            }
            return 1;
        },
        Dir.Path());
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadFile(DayFile()), "kept\r\n");

    std::filesystem::permissions(DayFile(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    Log.Write("again", nullptr);
    EXPECT_EQ(ReadFile(DayFile()), "kept\r\n09:05 again\r\n");
}

TEST_F(LogTest, FullDiskIsAnIoErrorWithTheSystemCode) {
    std::filesystem::create_symlink("/dev/full", DayFile());
    try {
        Log.Write("x\n", &Pane);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "I/O error 28");
    }
    EXPECT_TRUE(Pane.Lines.empty());
}

// A limit on the file's size makes the write stop in the middle of the second line.
TEST_F(LogTest, FailureMidChunkKeepsOnlyTheWholeLinesBeforeIt) {
    WriteFile(DayFile(), "old\r\n");
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 5 + 9 + 4; // "old\r\n", then "09:05 a\r\n" and 4 bytes of the next
    setrlimit(RLIMIT_FSIZE, &small);
    std::string message;
    try {
        Log.Write("a\nbbbb\nc\n", &Pane);
    } catch (const EInOutError& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(message, "I/O error 27");
    EXPECT_EQ(ReadFile(DayFile()), "old\r\n09:05 a\r\n");
    EXPECT_EQ(Pane.Lines, std::vector<std::string>{"09:05 a"});

    Log.Write("d", &Pane);
    EXPECT_EQ(ReadFile(DayFile()), "old\r\n09:05 a\r\n09:05 d\r\n");
}

TEST_F(LogTest, TooManyOpenFiles) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own checks need free descriptors";
#endif
    const int probe = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(probe, 0);
    ::close(probe);
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(probe); // the next descriptor is just out of reach
    setrlimit(RLIMIT_NOFILE, &tight);
    std::string message;
    try {
        Log.Write("x", nullptr);
    } catch (const EInOutError& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(message, "Too many open files");
}

TEST(InOutErrorTest, MessageFollowsTheCondition) {
    using C = EInOutError::Condition;
    EXPECT_STREQ(EInOutError(C::FileNotFound, 2).what(), "File not found");
    EXPECT_STREQ(EInOutError(C::PathNotFound, 3).what(), "Invalid filename");
    EXPECT_STREQ(EInOutError(C::TooManyOpenFiles, 24).what(), "Too many open files");
    EXPECT_STREQ(EInOutError(C::AccessDenied, 13).what(), "File access denied");
    EXPECT_STREQ(EInOutError(C::Other, 32).what(), "I/O error 32");
    EXPECT_EQ(EInOutError::FromErrno(EROFS, false).Kind(), C::AccessDenied);
    EXPECT_EQ(EInOutError::FromErrno(ENOENT, true).Kind(), C::PathNotFound);
    EXPECT_EQ(EInOutError::FromErrno(ENOENT, false).Kind(), C::FileNotFound);
}

} // namespace
