// The day file's failures as Windows reports them.

#include "EInOutError.h"
#include "LogTest.h"

#include <windows.h>

namespace {

TEST_F(LogTest, AReadOnlyDayFileIsAccessDeniedAndStaysUnchanged) {
    WriteFile(DayFile(), "kept\r\n");
    ASSERT_TRUE(SetFileAttributesA(DayFile().string().c_str(), FILE_ATTRIBUTE_READONLY));
    // Wine keeps the attribute as the Unix file mode, which a root user writes through.
    HANDLE probe = CreateFileA(DayFile().string().c_str(), FILE_APPEND_DATA, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        SetFileAttributesA(DayFile().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "the file system lets this user write a read-only file";
    }
    try {
        Log.Write("x\ny\n", &Pane);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "File access denied");
    }
    EXPECT_TRUE(Pane.Lines.empty());
    EXPECT_EQ(ReadFile(DayFile()), "kept\r\n");

    ASSERT_TRUE(SetFileAttributesA(DayFile().string().c_str(), FILE_ATTRIBUTE_NORMAL));
    Log.Write("again", nullptr);
    EXPECT_EQ(ReadFile(DayFile()), "kept\r\n09:05 again\r\n");
}

// Another program holds the day file open without sharing it: error 32, and the lines are
// kept for a later write.
TEST_F(LogTest, ADayFileInUseIsAnIoErrorWithTheSystemCode) {
    WriteFile(DayFile(), "kept\r\n");
    HANDLE holder = CreateFileA(DayFile().string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::string message;
    try {
        Log.Write("x\n", &Pane);
    } catch (const EInOutError& e) {
        message = e.what();
    }
    CloseHandle(holder);
    EXPECT_EQ(message, "I/O error 32");
    EXPECT_TRUE(Pane.Lines.empty());
    Log.Write("x\n", &Pane);
    EXPECT_EQ(ReadFile(DayFile()), "kept\r\n09:05 x\r\n");
}

TEST_F(LogTest, LinesEndInCrLfWithoutTextModeDoublingThem) {
    Log.Write("a\r\nb\n", nullptr);
    EXPECT_EQ(ReadFile(DayFile()), "09:05 a\r\n09:05 b\r\n");
}

TEST(InOutErrorTest, Win32CodesAreClassifiedByCondition) {
    using C = EInOutError::Condition;
    const struct {
        DWORD Code;
        bool Creating;
        C Kind;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, false, C::FileNotFound},
        {ERROR_FILE_NOT_FOUND, true, C::PathNotFound},
        {ERROR_PATH_NOT_FOUND, false, C::PathNotFound},
        {ERROR_TOO_MANY_OPEN_FILES, false, C::TooManyOpenFiles},
        {ERROR_ACCESS_DENIED, false, C::AccessDenied},
        {ERROR_SHARING_VIOLATION, false, C::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(EInOutError::FromSystem(static_cast<int>(c.Code), c.Creating).Kind(), c.Kind);
    }
}

} // namespace
