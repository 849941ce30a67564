// The day file's failures as Windows reports them.

#include "EInOutError.h"
#include "LogTest.h"
#include "USystemText.h"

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

// The \\?\ form takes a full path with the system's separators only.
std::wstring LongForm(const std::string& utf8) {
    wchar_t full[4096];
    const DWORD length = GetFullPathNameW(Widened(utf8).c_str(), 4096, full, nullptr);
    return L"\\\\?\\" + std::wstring(full, length);
}

// A folder named in letters the ANSI code page has not, nested past MAX_PATH: the day file is made
// and written there all the same.
TEST_F(LogTest, ADayFileInAFolderNamedInAnyLanguageAndPastMaxPath) {
    std::string folder = Dir.Prefix() + "Łukasz Жуков ゲーム";
    ASSERT_TRUE(CreateDirectoryW(LongForm(folder).c_str(), nullptr));
    while (Widened(folder).size() < MAX_PATH + 40) {
        folder += "\\a folder of a long name, as unpacked";
        ASSERT_TRUE(CreateDirectoryW(LongForm(folder).c_str(), nullptr)) << GetLastError();
    }
    TLog deep(folder + "\\quelt", Time);
    deep.Write("a\n", &Pane);
    deep.Write("b\n", nullptr);

    HANDLE file = CreateFileW(LongForm(folder + "\\quelt240615.log").c_str(), GENERIC_READ, 0,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    char text[64];
    DWORD read = 0;
    ReadFile(file, text, sizeof text, &read, nullptr);
    CloseHandle(file);
    EXPECT_EQ(std::string(text, read), "09:05 a\r\n09:05 b\r\n");
    EXPECT_EQ(Pane.Lines, std::vector<std::string>{"09:05 a"});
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
