// The Windows program's main window against the fixture server on a private desktop under
// Wine: what it would say to a screen reader, heard at the window's speech (each tick's server
// lines without stamps or telnet bytes, nothing the player types, a recent line on Alt and a
// digit), the masked input line as a password field, and its icon after Explorer restarts.

#include "UMain.h"
#include "TCodePageCases.h"
#include "TInputWordCases.h"
#include "TWindowFontText.h"
#include "UGameServer.h"
#include "UTimeSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct TSaid {
    std::string Text;
    TAutomation::Kind Kind;
    bool operator==(const TSaid&) const = default;
};

class MainWindowTest : public ::testing::Test {
protected:
    TGameServer Server;
    TWin32Application Application{GetModuleHandleA(nullptr)};
    TSystemTimeSource Time;
    std::unique_ptr<TfQuelt> Window;
    std::vector<TSaid> Said;

    void SetUp() override {
        auto client = std::make_unique<TTCPClient>();
        client->Host = "127.0.0.1";
        client->Port = Server.Port();
        // What the window would say, heard in place of UI Automation.
        Window = TfQuelt::Create(Application, Time, std::move(client), nullptr,
                                 [this](const std::string& text, TAutomation::Kind kind) {
                                     Said.push_back({text, kind});
                                 });
        ASSERT_NE(Window, nullptr);
        ASSERT_FALSE(Window->Closed());
        ASSERT_TRUE(Server.WaitForClient(5s));
    }
    // Shown and active, which also adds the icon (the first activation).
    void ShowWindow() {
        Window->Show(SW_SHOWNORMAL);
        SetForegroundWindow(Window->Handle());
    }
    void TearDown() override {
        Window.reset();
        // The shown window's end quits the program's loop: not the next test's.
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // Runs the program's messages, ticks included, until done or five seconds passed.
    bool Until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Application.ProcessMessages();
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    bool Masked() const {
        return (GetWindowLongA(Window->EditInput(), GWL_STYLE) & ES_PASSWORD) != 0;
    }
    void Type(const std::string& keys) {
        for (const char c : keys)
            SendMessageA(Window->EditInput(), WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
    }
    std::string Input() const {
        char text[256] = {};
        GetWindowTextA(Window->EditInput(), text, sizeof text);
        return text;
    }
};

// Ctrl+Backspace and Ctrl+Delete as the keyboard sends them (the key, then for Ctrl+Backspace the
// DEL character it makes), with the table the Linux input line is tested with; no DEL ever
// enters the line, and while masked the keys take the whole line before or after the caret.
TEST_F(MainWindowTest, CtrlBackspaceAndCtrlDeleteDeleteAWordAsOnLinux) {
    ShowWindow();
    const auto withControl = [this](WPARAM code) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageA(Window->EditInput(), WM_KEYDOWN, code, 1);
        if (code == VK_BACK)
            SendMessageA(Window->EditInput(), WM_CHAR, 0x7F, 1);
        SendMessageA(Window->EditInput(), WM_KEYUP, code, 0xC0000001);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
        SetKeyboardState(keys);
    };
    const auto marked = [this] {
        DWORD start = 0, end = 0;
        SendMessageA(Window->EditInput(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
        std::string text = Input();
        return end == start ? text.insert(start, "|") : text;
    };
    const auto put = [this](std::string text) {
        const std::size_t caret = text.find('|');
        text.erase(caret, 1);
        SetWindowTextA(Window->EditInput(), text.c_str());
        SendMessageA(Window->EditInput(), EM_SETSEL, caret, caret);
    };
    for (const TInputWordCase& c : InputWordCases) {
        SCOPED_TRACE(c.Before);
        put(c.Before);
        withControl(VK_BACK);
        EXPECT_EQ(marked(), c.AfterCtrlBackspace);
        put(c.Before);
        withControl(VK_DELETE);
        EXPECT_EQ(marked(), c.AfterCtrlDelete);
    }
    // A selection goes whole, as Backspace and Delete take it.
    SetWindowTextA(Window->EditInput(), "north west");
    SendMessageA(Window->EditInput(), EM_SETSEL, 2, 8);
    withControl(VK_BACK);
    EXPECT_EQ(marked(), "no|st");

    Server.Send("\xff\xfb\x01Password: ");
    ASSERT_TRUE(Until([&] { return Masked(); }));
    put("my pass|word");
    withControl(VK_BACK);
    EXPECT_EQ(marked(), "|word");
    put("my pass|word");
    withControl(VK_DELETE);
    EXPECT_EQ(marked(), "my pass|");
    Type("\r");
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "my pass\r\n"; }, 5s));
}

TEST_F(MainWindowTest, TicksSayServerLinesOnlyAndTheMaskedLineIsAPasswordField) {
    ShowWindow();
    Server.Send("The gate creaks.\r\n\r\nA bell tolls.\r\n\xff\xfb\x01Password: ");
    ASSERT_TRUE(Until([&] { return !Said.empty(); }));
    EXPECT_EQ(Said[0],
              (TSaid{"The gate creaks.\nA bell tolls.\nPassword: ", TAutomation::ItemAdded}));
    EXPECT_TRUE(Masked());

    Type("hunter2\r");
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "hunter2\r\n"; }, 5s));
    Server.Send("\xff\xfc\x01\r\nWelcome.\r\n");
    ASSERT_TRUE(Until([&] { return Said.size() == 2; }));
    EXPECT_EQ(Said[1].Text, "Welcome.");
    EXPECT_FALSE(Masked());
    Type("look\r");
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r.ends_with("look\r\n"); }, 5s));
    const auto later = std::chrono::steady_clock::now() + 400ms;
    Until([&] { return std::chrono::steady_clock::now() > later; }); // ticks pass
    // The player's own line is not said.
    EXPECT_EQ(Said.size(), 2u);
}

// A secret typed for a prompt that ends before Enter goes as the mask does, with nothing for
// undo to bring back: it is never shown in the clear, sent or kept.
TEST_F(MainWindowTest, APasswordPromptThatEndsBeforeEnterTakesTheTypedSecretWithIt) {
    Server.Send("\xff\xfb\x01Password: ");
    ASSERT_TRUE(Until([&] { return Masked(); }));
    Type("hunter2");
    ASSERT_EQ(Input(), "hunter2"); // behind the password character
    Server.Send("\xff\xfc\x01\r\n");
    ASSERT_TRUE(Until([&] { return !Masked(); }));
    EXPECT_EQ(Input(), "");
    EXPECT_EQ(SendMessageA(Window->EditInput(), EM_CANUNDO, 0, 0), 0);
    SendMessageA(Window->EditInput(), WM_UNDO, 0, 0);
    EXPECT_EQ(Input(), "");
    Type("\r");
    Type("look\r");
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "look\r\n"; }, 5s));
}

// Up and Down as the keyboard sends them to the input line: the lines sent come back, the
// password never does, and the caret is at the end of a recalled line.
TEST_F(MainWindowTest, UpAndDownRecallTheLinesSentAndNeverThePassword) {
    ShowWindow();
    const auto key = [this](WPARAM code) {
        SendMessageA(Window->EditInput(), WM_KEYDOWN, code, 1);
        SendMessageA(Window->EditInput(), WM_KEYUP, code, 0xC0000001);
        return Input();
    };
    Type("north\r");
    Server.Send("\xff\xfb\x01Password: ");
    ASSERT_TRUE(Until([&] { return Masked(); }));
    Type("hunter2\r");
    EXPECT_EQ(key(VK_UP), "");
    Server.Send("\xff\xfc\x01\r\n");
    ASSERT_TRUE(Until([&] { return !Masked(); }));
    Type("kill goblin\r");
    ASSERT_TRUE(Server.WaitFor(
        [](const std::string& r) { return r == "north\r\nhunter2\r\nkill goblin\r\n"; }, 5s));

    std::vector<std::string> shown;
    for (const WPARAM code : {VK_UP, VK_UP, VK_UP, VK_DOWN, VK_DOWN})
        shown.push_back(key(code));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"kill goblin", "north", "north", "kill goblin", ""}));
    key(VK_UP);
    DWORD start = 0, end = 0;
    SendMessageA(Window->EditInput(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 11u);
    EXPECT_EQ(end, 11u);
}

TEST_F(MainWindowTest, AltAndADigitSaysARecentLineAndLeavesTheInputAlone) {
    ShowWindow();
    std::string lines;
    for (int i = 1; i <= 12; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    Server.Send(lines);
    ASSERT_TRUE(Until([&] { return !Said.empty(); }));
    Type("lo");
    const LPARAM alt = LPARAM(1) << 29;
    for (const auto& [key, said] : {std::pair{'1', "line 12"}, {'3', "line 10"}, {'0', "line 3"}}) {
        PostMessageA(Window->EditInput(), WM_SYSKEYDOWN, WPARAM(key), alt | 1);
        ASSERT_TRUE(Until([&] { return Said.back().Text == said; })) << key;
        EXPECT_EQ(Said.back().Kind, TAutomation::Other);
    }
    EXPECT_EQ(Input(), "lo");
    EXPECT_EQ(GetFocus(), Window->EditInput());
}

// The review keys from the input line (the arrows, Home and End of their own, not the keypad's),
// Alt+C and a digit pressed twice copying as said; the input's text and caret stay.
TEST_F(MainWindowTest, TheReviewKeysAndADoublePressSayAndCopyAndLeaveTheInputAlone) {
    ShowWindow();
    std::string lines;
    for (int i = 1; i <= 12; ++i)
        lines += "line " + std::to_string(i) + "\r\n\r\n";
    Server.Send(lines);
    ASSERT_TRUE(Until([&] { return !Said.empty() && Said.back().Text.ends_with("line 12"); }));
    Type("lo");
    SendMessageA(Window->EditInput(), EM_SETSEL, 1, 1);
    const LPARAM alt = LPARAM(1) << 29, extended = LPARAM(1) << 24;
    const auto press = [&](WPARAM key, LPARAM flags) {
        const std::size_t before = Said.size();
        PostMessageA(Window->EditInput(), WM_SYSKEYDOWN, key, alt | flags | 1);
        return Until([&] { return Said.size() > before; });
    };
    const struct {
        WPARAM Key;
        const char* Said;
    } keys[] = {{VK_UP, "line 12"},  {VK_UP, "line 11"},  {VK_DOWN, "line 12"},
                {VK_DOWN, "Bottom"}, {VK_HOME, "line 1"}, {VK_UP, "Top"},
                {VK_DOWN, "line 2"}, {'C', "Copied"},     {VK_END, "line 12"}};
    for (const auto& k : keys) {
        ASSERT_TRUE(press(k.Key, k.Key == 'C' ? 0 : extended)) << k.Said;
        EXPECT_EQ(Said.back(), (TSaid{k.Said, TAutomation::Other}));
    }
    const auto clipboard = [&] {
        std::wstring text;
        if (!OpenClipboard(Window->Handle()))
            return text;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const wchar_t*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text;
    };
    EXPECT_EQ(clipboard(), L"line 2");
    const std::size_t before = Said.size();
    PostMessageA(Window->EditInput(), WM_SYSKEYDOWN, VK_UP, alt | 1); // the keypad's Up
    ASSERT_TRUE(press('2', 0));
    EXPECT_EQ(Said.size(), before + 1); // the keypad's key said nothing before it
    EXPECT_EQ(Said.back().Text, "line 11");
    ASSERT_TRUE(press('2', 0)); // at once: well within the double-click time
    EXPECT_EQ(Said.back().Text, "Copied");
    EXPECT_EQ(clipboard(), L"line 11");
    EXPECT_EQ(Input(), "lo");
    DWORD start = 0, end = 0;
    SendMessageA(Window->EditInput(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 1u);
    EXPECT_EQ(GetFocus(), Window->EditInput());
}

// Explorer started anew has lost every icon; its TaskbarCreated message brings Quelt's back.
TEST_F(MainWindowTest, TheIconComesBackWhenTheTaskbarIsCreatedAnew) {
    NOTIFYICONDATAA icon{};
    icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    icon.hWnd = Window->Handle();
    icon.uID = Design::IconId;
    auto shown = [&] { return Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE; };
    ShowWindow();
    ASSERT_TRUE(Until(shown)) << "the icon after the first activation";
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &icon)); // as a crashing Explorer loses it
    ASSERT_FALSE(shown());
    SendMessageA(Window->Handle(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(shown());
}

// Explorer starts anew while the window is hidden in the icon, and refuses it this time: the
// taskbar button comes back, minimized, and undoes the minimize.
TEST_F(MainWindowTest, AnIconLostWhileHiddenLeavesTheTaskbarButton) {
    NOTIFYICONDATAA icon{};
    icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    icon.hWnd = Window->Handle();
    icon.uID = Design::IconId;
    ShowWindow();
    ASSERT_TRUE(Until([&] { return Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE; }));
    SendMessageA(Window->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(Until([&] { return !IsWindowVisible(Window->Handle()); }));
    ASSERT_TRUE(Until([&] { return !IsWindowVisible(Application.Handle()); })) << "no button";

    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &icon)); // Explorer ends
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &icon));    // and the new one refuses the program's
    SendMessageA(Window->Handle(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(IsWindowVisible(Application.Handle()));
    EXPECT_TRUE(IsIconic(Application.Handle()));
    EXPECT_FALSE(IsWindowVisible(Window->Handle()));

    SendMessageA(Application.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0); // a click on the button
    EXPECT_TRUE(Until([&] { return IsWindowVisible(Window->Handle()) != FALSE; }));
    Shell_NotifyIconA(NIM_DELETE, &icon);
}

// Where the icon cannot be added (no notification area, or as here, one that refuses it), the
// taskbar button stays and a minimize is an ordinary one, which the button undoes.
TEST_F(MainWindowTest, AnIconTheSystemRefusesLeavesAnOrdinaryMinimize) {
    NOTIFYICONDATAA icon{};
    icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    icon.hWnd = Window->Handle();
    icon.uID = Design::IconId;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &icon)); // taken already: the program's add fails
    ShowWindow();
    const auto later = std::chrono::steady_clock::now() + 300ms;
    Until([&] { return std::chrono::steady_clock::now() > later; }); // the first activation
    ASSERT_TRUE(IsWindowVisible(Application.Handle())) << "the taskbar button";

    SendMessageA(Window->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(Until([&] { return !IsWindowVisible(Window->Handle()); }));
    Until([&] { return std::chrono::steady_clock::now() > later + 300ms; });
    EXPECT_TRUE(IsWindowVisible(Application.Handle()));
    EXPECT_TRUE(IsIconic(Application.Handle()));

    SendMessageA(Application.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0); // a click on the button
    EXPECT_TRUE(Until([&] { return IsWindowVisible(Window->Handle()) != FALSE; }));
    Shell_NotifyIconA(NIM_DELETE, &icon);
}

// The window's tests of the character rule, at the system's code page (TCodePageCases.h).
class MainWindowCharsetTest : public MainWindowTest {
protected:
    void SetUp() override {
        if (CodePageAsked() != 0) {
            ASSERT_EQ(GetACP(), CodePageAsked()) << "the process did not get its code page";
        }
        MainWindowTest::SetUp();
    }
    // Characters as the keyboard gives them: WM_CHAR posted in UTF-16, through the program's
    // own message loop.
    void TypeCharacters(const std::wstring& characters) {
        for (const wchar_t c : characters)
            PostMessageW(Window->EditInput(), WM_CHAR, WPARAM(c), 1);
        Application.ProcessMessages();
    }
    std::wstring Shown() const {
        wchar_t text[256] = {};
        GetWindowTextW(Window->EditInput(), text, 256);
        return text;
    }
};

// What the pane shows is what a screen reader hears: the notification's text is the bytes'
// characters by the rule.
TEST_F(MainWindowCharsetTest, TheSpeechIsTheBytesCharactersWhateverTheCodePage) {
    Server.Send(AnsiText + "\r\n");
    ASSERT_TRUE(Until([&] { return !Said.empty(); }));
    EXPECT_EQ(Said[0].Text, AnsiText);
    EXPECT_EQ(TWin32Memo::Wide(Said[0].Text), AnsiCharacters);
}

// Typed, recalled, masked and pasted, the input line's characters go out as their bytes by
// the rule; one the rule lacks shows and goes as "?", a character outside the basic plane as
// one "?".
TEST_F(MainWindowCharsetTest, TheInputLinesCharactersGoOutAsTheirBytesWhateverTheCodePage) {
    ShowWindow();
    TypeCharacters(L"caf\u00e9 \u20ac\u201cok\u201d\r");
    ASSERT_TRUE(
        Server.WaitFor([](const std::string& r) { return r == "caf\xe9 \x80\x93ok\x94\r\n"; }, 5s));
    SendMessageW(Window->EditInput(), WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(Shown(), L"caf\u00e9 \u20ac\u201cok\u201d");
    SetWindowTextW(Window->EditInput(), L"");

    TypeCharacters(L"\u0436 \U0001F600.");
    EXPECT_EQ(Shown(), L"? ?.");
    TypeCharacters(L"\r");
    ASSERT_TRUE(
        Server.WaitFor([](const std::string& r) { return r.ends_with("\r\n? ?.\r\n"); }, 5s));

    Server.Send("\xff\xfb\x01Password: ");
    ASSERT_TRUE(Until([&] { return Masked(); }));
    EXPECT_EQ(SendMessageW(Window->EditInput(), EM_GETPASSWORDCHAR, 0, 0), L'*');
    TypeCharacters(L"s\u00e9same\u20ac\r");
    ASSERT_TRUE(
        Server.WaitFor([](const std::string& r) { return r.ends_with("s\xe9same\x80\r\n"); }, 5s));
    Server.Send("\xff\xfc\x01\r\n");
    ASSERT_TRUE(Until([&] { return !Masked(); }));

    // Only the first line of a paste, as the edit control takes it.
    const std::wstring copied = L"na\u00efve \u20ac\r\nsecond";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (copied.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    std::wmemcpy(static_cast<wchar_t*>(GlobalLock(memory)), copied.c_str(), copied.size() + 1);
    GlobalUnlock(memory);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    CloseClipboard();
    SendMessageW(Window->EditInput(), WM_PASTE, 0, 0);
    EXPECT_EQ(Shown(), L"na\u00efve \u20ac");
    TypeCharacters(L"\r");
    ASSERT_TRUE(Server.WaitFor(
        [](const std::string& r) { return r.ends_with("\r\nna\xefve \x80\r\n"); }, 5s));
}

LONG FontHeight(HWND control) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font.lfHeight;
}

RECT Outer(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Moved to a screen of another resolution, the window is laid out as a start there would lay it
// out: the outer size the rule keeps, the panel, the input line and the fonts following the
// window font's text at the new resolution, and at 96 the design as it is.
TEST_F(MainWindowTest, AScreenOfAnotherResolutionLaysTheWindowOutAsAStartThere) {
    ShowWindow();
    const RECT start = Outer(Window->Handle());
    const LONG width = start.right - start.left, height = start.bottom - start.top;
    for (const int dpi : {144, 96, 120, 192}) {
        SCOPED_TRACE(dpi);
        // The system's suggestion scales the outer size too; the rule keeps it.
        RECT suggested{start.left + 8 * dpi / 96, start.top + 4, start.left + width * dpi / 96,
                       start.top + height * dpi / 96};
        SendMessageA(Window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        const int text = dpi == 96 ? 13 : WindowFontTextHeight(dpi);
        const auto scaled = [text](int design) { return MulDiv(design, text, 13); };

        // Placed by the suggestion's centre, which holds the pointer, not by its corner.
        const RECT outer = Outer(Window->Handle());
        EXPECT_NEAR(outer.left + outer.right, suggested.left + suggested.right, 1);
        EXPECT_NEAR(outer.top + outer.bottom, suggested.top + suggested.bottom, 1);
        EXPECT_EQ(outer.right - outer.left, width);
        EXPECT_EQ(outer.bottom - outer.top, height);

        RECT client{};
        GetClientRect(Window->Handle(), &client);
        const RECT panel = Outer(Window->Pnl1()), input = Outer(Window->EditInput());
        RECT memo{};
        GetWindowRect(Window->MemoOutput().Handle(), &memo);
        EXPECT_EQ(panel.bottom - panel.top, scaled(24));
        EXPECT_EQ(panel.right - panel.left, client.right);
        EXPECT_EQ(memo.bottom - memo.top, client.bottom - scaled(24));
        EXPECT_EQ(input.left, panel.left);
        EXPECT_EQ(input.top, panel.top + scaled(2));
        EXPECT_EQ(input.right, panel.right);
        EXPECT_EQ(input.bottom, panel.bottom);
        EXPECT_EQ(FontHeight(Window->MemoOutput().Handle()), -scaled(15));
        EXPECT_EQ(FontHeight(Window->EditInput()), -scaled(12));
    }
}

} // namespace
