// The day file's failures as POSIX systems report them.

#include "EInOutError.h"
#include "LogTest.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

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

// The player's way out is in the box: which folder, why, and what to do.
TEST_F(LogTest, AFolderThatRefusesTheDayFileIsNamedInTheBox) {
    const std::filesystem::path folder = Dir.Path() / "read only";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                    std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    TLog refused(folder.string() + "/quelt", Time);
    const std::string expected = "File access denied.\n\nQuelt cannot make its log file in the "
                                 "folder\n" +
                                 folder.string() +
                                 "/\n(Permission denied.)\n\nQuelt keeps its log in the folder "
                                 "it runs from. Move it to a folder you can write to, such as one "
                                 "in your Documents.";
    const int rc = RunUnprivileged(
        [&] {
            try {
                refused.Write("x\n", &Pane);
            } catch (const EInOutError& e) {
                return e.what() == expected && e.Kind() == EInOutError::Condition::AccessDenied &&
                               Pane.Lines.empty()
                           ? 0
                           : 2;
            }
            return 1;
        },
        Dir.Path());
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "quelt240615.log"));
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

TEST(InOutErrorTest, ErrnoValuesAreClassifiedByCondition) {
    using C = EInOutError::Condition;
    EXPECT_EQ(EInOutError::FromSystem(EROFS, false).Kind(), C::AccessDenied);
    EXPECT_EQ(EInOutError::FromSystem(ENOENT, true).Kind(), C::PathNotFound);
    EXPECT_EQ(EInOutError::FromSystem(ENOENT, false).Kind(), C::FileNotFound);
}

} // namespace
