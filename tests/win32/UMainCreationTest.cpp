// The Windows program's start when the system will not make a window: the error box says why
// with the system's own words, and nothing of the window is left behind.

#include "UMain.h"
#include "UTimeSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

const char* Refused = nullptr; // the window class the system is to refuse

// A computer-based-training hook may veto any window's creation, as the system itself would
// refuse one short of resources.
LRESULT CALLBACK Refuse(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_CREATEWND) {
        const char* kind = reinterpret_cast<CBT_CREATEWNDA*>(l)->lpcs->lpszClass;
        if (!IS_INTRESOURCE(kind) && lstrcmpiA(kind, Refused) == 0)
            return 1;
    }
    return CallNextHookEx(nullptr, code, w, l);
}

BOOL CALLBACK ReadMessage(HWND child, LPARAM text) {
    char kind[16], line[1024];
    GetClassNameA(child, kind, sizeof kind);
    if (lstrcmpiA(kind, "Static") == 0 && GetWindowTextA(child, line, sizeof line) > 0)
        *reinterpret_cast<std::string*>(text) += line;
    return TRUE;
}

// Reads the error box's message once it is up, then answers it.
std::string AnswerTheBox(const std::atomic<bool>& done) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        HWND box = FindWindowA("#32770", nullptr);
        if (box && IsWindowVisible(box)) { // its controls made and filled
            EnumChildWindows(box, ReadMessage, reinterpret_cast<LPARAM>(&text));
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
}

TEST(MainCreationTest, AWindowTheSystemRefusesIsReportedAndLeavesNoWindow) {
    for (const char* kind : {"TApplication", "TfQuelt", "TMemo", "Edit"}) {
        SCOPED_TRACE(kind);
        Refused = kind;
        HHOOK hook = SetWindowsHookExA(WH_CBT, Refuse, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        std::atomic<bool> done{false};
        std::string box;
        std::thread answer([&] { box = AnswerTheBox(done); });
        TWin32Application application(GetModuleHandleA(nullptr));
        TSystemTimeSource time;
        const auto made = TfQuelt::Create(application, time, std::make_unique<TTCPClient>());
        done = true;
        answer.join();
        UnhookWindowsHookEx(hook);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(box.rfind("System Error # ", 0), 0u) << box;
        EXPECT_EQ(FindWindowA("TfQuelt", nullptr), nullptr);
    }
}

} // namespace

namespace {

// The system lowers whole characters, in any script, wherever the name came from.
TEST(Win32ApplicationTest, TheTitleRuleTakesAnyLanguagesLetters) {
    const struct {
        const char* Path;
        const char* Title;
    } cases[] = {
        {"C:\\Gry\\ŻUBRÓWKA Жуков.v2.exe", "Żubrówka жуков"},
        {"D:\\ゲーム\\QUELT.EXE", "Quelt"},
        {"C:\\Spiele\\ÄÖÜ.exe", "Äöü"},
        {"C:\\x\\ΣΟΦΙΑ", "Σοφια"},
        {"C:\\x\\Q😀UELT.exe", "Q😀uelt"}, // a character outside the 16-bit plane stays whole
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWin32Application::TitleFrom(c.Path), c.Title) << c.Path;
}

} // namespace
