// The main window's rules, the same under both programs, against a shell that records what it is
// asked to do, a real loopback server and real day files.
#include "UWindowController.h"

#include "EQueltError.h"
#include "TTestSupport.h"
#include "UGameServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

class TRecordingShell : public IWindowShell {
public:
    TRecordingPane Shown;
    std::string Input;
    bool InputSelected = false, PaneSelected = false, BoxOpen = false, Visible = true;
    bool IconShown = false, ButtonShown = true;
    TKeyboard Keyboard = TKeyboard::Elsewhere;
    int Copies = 0, Focuses = 0, Closes = 0, DoubleClick = 500;
    std::vector<std::string> Said, SaidAgain, Calls, Reported, Clipboard;
    std::function<void()> OnClose;

    IOutputPane& Pane() override { return Shown; }
    bool PaneHasSelection() override { return PaneSelected; }
    void CopyPaneSelection() override { ++Copies; }
    std::size_t PaneLineCount() override { return Shown.Lines.size(); }
    std::string PaneLine(std::size_t line) override { return Shown.Lines.at(line); }
    void PutOnClipboard(const std::string& text) override { Clipboard.push_back(text); }
    int DoubleClickTime() override { return DoubleClick; }
    std::string InputText() override { return Input; }
    bool InputHasSelection() override { return InputSelected; }
    void SetInputText(const std::string& text) override {
        Input = text;
        Calls.push_back("text " + text);
    }
    void SetInputMasked(bool masked) override { Calls.push_back(masked ? "mask" : "unmask"); }
    TKeyboard KeyboardAt() override { return Keyboard; }
    void FocusInput() override { ++Focuses; }
    void CloseWindow() override {
        ++Closes;
        Calls.push_back("close");
        if (OnClose)
            OnClose();
    }
    bool ErrorBoxOpen() override { return BoxOpen; }
    void ReportError(std::exception_ptr error) override {
        Reported.push_back(ErrorMessage([&] { std::rethrow_exception(error); }));
        Calls.push_back("report");
    }
    void Announce(const std::string& lines) override { Said.push_back(lines); }
    void AnnounceRecent(const std::string& line) override { SaidAgain.push_back(line); }
    void ProcessPendingEvents() override {}
    void SetTimerEnabled(bool enabled) override { Calls.push_back(enabled ? "on" : "off"); }
    void Sleep(int milliseconds) override {
        Calls.push_back("sleep " + std::to_string(milliseconds));
    }
    bool WindowVisible() override { return Visible; }
    bool AddIcon() override { return IconShown = true; }
    void DeleteIcon() override { IconShown = false; }
    void DeleteIconAfterClick() override { IconShown = false; }
    bool TaskbarButtonVisible() override { return ButtonShown; }
    void HideTaskbarButton() override { ButtonShown = false; }
    void ShowTaskbarButton() override { ButtonShown = true; }
    void HideWindow() override { Visible = false; }
    void MinimizeToTaskbar() override { Calls.push_back("minimize"); }
    void RestoreWindow(bool taskbarButton) override {
        Visible = true;
        ButtonShown = ButtonShown || taskbarButton;
    }
};

class WindowControllerTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TTestTime Time;
    TGameServer Server;
    TTCPClient Client;
    TRecordingShell Shell;
    TWindowController Rules{Shell, Client, Time, Dir.Prefix()};

    void SetUp() override {
        Shell.OnClose = [this] { Rules.Closing(); };
        Client.Host = "127.0.0.1";
        Client.Port = Server.Port();
        ASSERT_TRUE(Rules.Start(Client.TryConnect(TServerSession::ConnectTimeout)));
        ASSERT_TRUE(Server.WaitForClient(5s));
    }

    // Sends bytes from the server and waits until the client's socket has them.
    void Arrive(const std::string& bytes) { ASSERT_TRUE(Arrived(Server, Client, bytes)); }
    std::string TickError() {
        return ErrorMessage([this] { Rules.Tick(); });
    }
};

TEST_F(WindowControllerTest, EachTickSaysItsLinesWithoutStampsAndNoneWhileAnErrorBoxIsOpen) {
    Arrive("\xff\xfb\x01You see a door.\r\nA troll.\r\n");
    Rules.Tick();
    EXPECT_EQ(Shell.Shown.Lines,
              (std::vector<std::string>{"09:05 \xff\xfb\x01You see a door.", "09:05 A troll."}));
    EXPECT_EQ(Shell.Said, (std::vector<std::string>{"You see a door.\nA troll."}));
    Rules.Tick(); // nothing new: what was said before may go
    EXPECT_EQ(Shell.Said.back(), "");

    Shell.BoxOpen = true;
    Arrive("held\r\n");
    Shell.Calls.clear();
    Rules.Tick();
    EXPECT_TRUE(Shell.Calls.empty()); // not even the timer
    EXPECT_EQ(Shell.Shown.Lines.size(), 2u);
    EXPECT_TRUE(Client.Readable()); // the text waits in the connection
    Shell.BoxOpen = false;
    Rules.Tick();
    EXPECT_EQ(Shell.Shown.Lines.back(), "09:05 held");
}

TEST_F(WindowControllerTest, EnterSendsTheLineAsTypedAndClearsItAnEmptyOneGoesOn) {
    EXPECT_FALSE(Rules.KeyPress('a'));                      // any other key is the input line's
    EXPECT_FALSE(Rules.KeyPress(TWindowController::Enter)); // empty: passed on, nothing sent
    Shell.Input = "kill goblin";
    EXPECT_TRUE(Rules.KeyPress(TWindowController::Enter));
    EXPECT_EQ(Shell.Input, "");
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "kill goblin\r\n"; }, 5s));
    EXPECT_EQ(ReadFile(Dir.Path() / "quelt240615.log"), "09:05 kill goblin\r\n");
}

// However text reached the input line, only its first line goes out: a line break inside would
// be a second command to the server and an unstamped line in the day file. What is recalled is
// the line sent.
TEST_F(WindowControllerTest, ALineWithBreaksInsideSendsOnlyItsFirstLine) {
    const struct {
        std::string Typed, Sent;
    } cases[] = {
        {"north\nsay hello", "north"},
        {"north\r\nsay hello\r\n", "north"},
        {"west\rsay hi", "west"},
        {"look\n", "look"},
    };
    std::string wire, file;
    for (const auto& c : cases) {
        Shell.Input = c.Typed;
        ASSERT_TRUE(Rules.KeyPress(TWindowController::Enter)) << c.Typed;
        wire += c.Sent + "\r\n";
        file += "09:05 " + c.Sent + "\r\n";
    }
    // A text that starts with its break has no line to send, as an empty line has none.
    Shell.Input = "\nsay hello";
    EXPECT_FALSE(Rules.KeyPress(TWindowController::Enter));
    ASSERT_TRUE(Server.WaitFor([&](const std::string& r) { return r == wire; }, 5s));
    EXPECT_EQ(ReadFile(Dir.Path() / "quelt240615.log"), file);
    ASSERT_TRUE(Rules.HistoryKey(true));
    EXPECT_EQ(Shell.Input, "look");
}

// Up and Down walk the lines sent, the newest first; a password typed while the line was masked
// is sent but never recalled, and a masked line does not walk at all.
TEST_F(WindowControllerTest, UpAndDownRecallTheLinesSentButNeverAMaskedOne) {
    const auto send = [this](const std::string& line) {
        Shell.Input = line;
        ASSERT_TRUE(Rules.KeyPress(TWindowController::Enter));
    };
    EXPECT_TRUE(Rules.HistoryKey(true)); // nothing sent yet: the line stays as it is
    EXPECT_EQ(Shell.Input, "");
    send("north");
    Arrive("\xff\xfb\x01Password: ");
    Rules.Tick();
    ASSERT_TRUE(Rules.InputMasked());
    send("s3cret");
    Shell.Input = "typed";
    EXPECT_FALSE(Rules.HistoryKey(true)); // masked: the key is the line's own
    EXPECT_EQ(Shell.Input, "typed");
    Arrive("\xff\xfc\x01\r\n");
    Rules.Tick();
    ASSERT_FALSE(Rules.InputMasked());
    send("kill goblin");
    send("kill goblin");
    ASSERT_TRUE(Server.WaitFor(
        [](const std::string& r) {
            return r == "north\r\ns3cret\r\nkill goblin\r\nkill goblin\r\n";
        },
        5s));

    std::vector<std::string> walked;
    const auto key = [&](bool older) {
        EXPECT_TRUE(Rules.HistoryKey(older));
        walked.push_back(Shell.Input);
    };
    for (const char up : std::string("UUUDDDU"))
        key(up == 'U');
    EXPECT_EQ(walked, (std::vector<std::string>{"kill goblin", "north", "north", "kill goblin", "",
                                                "", "kill goblin"}));
    // What is shown is sent as it stands, edited or not, and the walk starts again after it.
    Shell.Input = "kill goblin 2";
    ASSERT_TRUE(Rules.KeyPress(TWindowController::Enter));
    key(true);
    EXPECT_EQ(walked.back(), "kill goblin 2");
}

// The copy key in the input line copies the pane's selection only when the input line has none
// of its own and is not masked for a password.
TEST_F(WindowControllerTest, TheCopyKeyCopiesThePanesSelectionWhenTheInputHasNone) {
    struct Case {
        bool PaneSelected, InputSelected, Masked, Copied;
    };
    for (const Case c : {Case{true, false, false, true}, Case{true, true, false, false},
                         Case{false, false, false, false}, Case{true, false, true, false}}) {
        Shell.PaneSelected = c.PaneSelected;
        Shell.InputSelected = c.InputSelected;
        if (c.Masked != Rules.InputMasked()) {
            Arrive(c.Masked ? "\xff\xfb\x01Password: " : "\xff\xfc\x01\r\n");
            Rules.Tick();
            ASSERT_EQ(Rules.InputMasked(), c.Masked);
        }
        const int before = Shell.Copies;
        EXPECT_EQ(Rules.CopyKey(), c.Copied) << c.PaneSelected << c.InputSelected << c.Masked;
        EXPECT_EQ(Shell.Copies - before, c.Copied ? 1 : 0);
    }
}

TEST_F(WindowControllerTest, ARecentLineIsSaidAgainAndOneThatIsNotThereIsNot) {
    Arrive("first\r\nsecond\r\n");
    Rules.Tick();
    Rules.SayRecentLine(1, 1000);
    Rules.SayRecentLine(2, 1100);
    Rules.SayRecentLine(3, 1200);
    EXPECT_EQ(Shell.SaidAgain, (std::vector<std::string>{"second", "first"}));
    EXPECT_TRUE(Shell.Clipboard.empty());
}

// The same key again within the double-click time copies the line it said (its own first press
// is the one that counts: the event clock wraps, a line may arrive in between); another key, a
// later press or a third press says again.
TEST_F(WindowControllerTest, ARecentLinesKeyPressedTwiceCopiesTheLineItSaid) {
    const struct {
        int FirstKey;
        std::uint32_t First;
        int SecondKey;
        std::uint32_t Second;
        bool Copied;
    } cases[] = {
        {1, 1000, 1, 1000, true},         {1, 1000, 1, 1500, true}, // the double-click time itself
        {1, 1000, 1, 1501, false},        {1, 1000, 2, 1100, false},
        {3, 0xFFFFFF00u, 3, 0x50, true}, // 336 ms across the clock's wrap
        {3, 0x50, 3, 0xFFFFFF00u, false},
    };
    Arrive("\xff\xfb\x01troll\r\nogre\r\n\r\ngoblin\r\n");
    Rules.Tick();
    for (const auto& c : cases) {
        Shell.SaidAgain.clear();
        Shell.Clipboard.clear();
        Rules.Review(TReview::Last); // no recent line pressed before
        Rules.SayRecentLine(c.FirstKey, c.First);
        Rules.SayRecentLine(c.SecondKey, c.Second);
        const std::vector<std::string> first{"goblin", "goblin", "ogre", "troll"};
        const std::string said = first[std::size_t(c.FirstKey)];
        if (c.Copied) {
            EXPECT_EQ(Shell.Clipboard, (std::vector<std::string>{said})) << c.First << c.Second;
            EXPECT_EQ(Shell.SaidAgain.back(), TWindowController::Copied);
        } else {
            EXPECT_TRUE(Shell.Clipboard.empty()) << c.First << " " << c.Second;
            EXPECT_EQ(Shell.SaidAgain.back(), first[std::size_t(c.SecondKey)]);
        }
    }

    Shell.DoubleClick = 200; // as the system's setting says
    Shell.Clipboard.clear();
    Rules.SayRecentLine(2, 5000);
    Rules.SayRecentLine(2, 5201);
    EXPECT_TRUE(Shell.Clipboard.empty());

    Rules.SayRecentLine(1, 9000);
    Arrive("wolf\r\n");
    Rules.Tick();
    Rules.SayRecentLine(1, 9100);
    Rules.SayRecentLine(1, 9150); // a third press is a first one again
    EXPECT_EQ(Shell.Clipboard, (std::vector<std::string>{"goblin"}));
    EXPECT_EQ(Shell.SaidAgain.back(), "wolf");
    Rules.SayRecentLine(5, 9200); // a line that is not there says nothing and copies nothing
    Rules.SayRecentLine(5, 9210);
    EXPECT_EQ(Shell.Clipboard.size(), 1u);
}

// Alt+Up, Alt+Down, Alt+Home and Alt+End over a session longer than the recent lines, with lines
// that say nothing at the start, between and at the end: each move said as the speech says it,
// "Top" and "Bottom" at the ends with the review left where it was.
TEST_F(WindowControllerTest, TheReviewWalksEveryLineThePaneHolds) {
    std::string lines = "\xff\xfb\x01\r\n";
    for (int i = 1; i <= 14; ++i)
        lines += "line " + std::to_string(i) + (i % 4 == 1 ? "\r\n \x07\r\n\r\n" : "\r\n");
    Arrive(lines + "\xff\xfa\x18\x01\xff\xf0   \r\n");
    Rules.Tick();
    ASSERT_GT(Shell.Shown.Lines.size(), std::size_t(TTickSpeech::RecentKept) + 10);
    const std::size_t shown = Shell.Shown.Lines.size();
    Shell.Calls.clear();
    const struct {
        TReview Move;
        std::string Said;
    } steps[] = {
        {TReview::Newer, "Bottom"}, // nothing reviewed yet: past the newest line
        {TReview::Older, "line 14"}, {TReview::Older, "line 13"}, {TReview::Newer, "line 14"},
        {TReview::Newer, "Bottom"},  {TReview::Newer, "Bottom"},  {TReview::Older, "line 13"},
        {TReview::First, "line 1"},  {TReview::Older, "Top"},     {TReview::Older, "Top"},
        {TReview::Newer, "line 2"},  {TReview::Newer, "line 3"},  {TReview::Last, "line 14"},
        {TReview::Older, "line 13"}, {TReview::Older, "line 12"}, {TReview::Older, "line 11"},
        {TReview::Older, "line 10"}, {TReview::Older, "line 9"},  {TReview::Older, "line 8"},
        {TReview::Older, "line 7"},  {TReview::Older, "line 6"},  {TReview::Older, "line 5"},
        {TReview::Older, "line 4"}, // the eleventh back, past the recent lines
        {TReview::Older, "line 3"},  {TReview::Newer, "line 4"},  {TReview::Newer, "line 5"},
        {TReview::Newer, "line 6"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        Rules.Review(steps[i].Move);
        ASSERT_EQ(Shell.SaidAgain.size(), i + 1);
        EXPECT_EQ(Shell.SaidAgain.back(), steps[i].Said) << "step " << i;
    }
    Rules.CopyReviewLine();
    EXPECT_EQ(Shell.Clipboard, (std::vector<std::string>{"line 6"}));
    EXPECT_EQ(Shell.SaidAgain.back(), TWindowController::Copied);
    EXPECT_TRUE(Shell.Calls.empty()); // the input line untouched
    EXPECT_EQ(Shell.Shown.Lines.size(), shown);
}

TEST_F(WindowControllerTest, TheReviewOfAnEmptyPaneSaysItsEnds) {
    const std::pair<TReview, std::string> moves[] = {{TReview::Older, "Top"},
                                                     {TReview::Newer, "Bottom"},
                                                     {TReview::First, "Top"},
                                                     {TReview::Last, "Bottom"}};
    for (const auto& [move, said] : moves) {
        Rules.Review(move);
        EXPECT_EQ(Shell.SaidAgain.back(), said);
    }
    Rules.CopyReviewLine();
    EXPECT_EQ(Shell.SaidAgain.back(), "Bottom");
    EXPECT_TRUE(Shell.Clipboard.empty());
}

// A line sent brings the review back past the newest line; lines that arrive while reviewing
// leave the reviewed line where it was.
TEST_F(WindowControllerTest, SendingALineBringsTheReviewBackToTheEnd) {
    Arrive("09:00 old\r\nnorth\r\nsouth\r\n");
    Rules.Tick();
    Rules.Review(TReview::Older);
    Rules.Review(TReview::Older);
    Arrive("east\r\n");
    Rules.Tick();
    Rules.Review(TReview::Older);
    EXPECT_EQ(Shell.SaidAgain.back(), "09:00 old"); // only the pane's stamp is left out
    Rules.CopyReviewLine();
    EXPECT_EQ(Shell.Clipboard.back(), "09:00 old");

    Shell.Input = "look";
    ASSERT_TRUE(Rules.KeyPress(TWindowController::Enter));
    Rules.CopyReviewLine();
    EXPECT_EQ(Shell.SaidAgain.back(), "Bottom");
    EXPECT_EQ(Shell.Clipboard.size(), 1u);
    Rules.Review(TReview::Older);
    EXPECT_EQ(Shell.SaidAgain.back(), "east");
    Shell.Input = "";
    EXPECT_FALSE(Rules.KeyPress(TWindowController::Enter)); // nothing went out: it stays
    Rules.Review(TReview::Older);
    EXPECT_EQ(Shell.SaidAgain.back(), "south");
}

TEST_F(WindowControllerTest, QuitSaysBothFarewellsAndPauses) {
    Shell.Calls.clear();
    Rules.Quit();
    EXPECT_EQ(Shell.Calls, (std::vector<std::string>{"close", "sleep 1000"}));
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "Quit\r\nquit\r\n"; }, 5s));
    EXPECT_EQ(ReadFile(Dir.Path() / "quelt240615.log"), "09:05 Quit\r\n");
}

// A day file that cannot take the farewell does not keep it back: "Quit" and "quit" go out, the
// failure is shown once, and only then does the window close.
TEST_F(WindowControllerTest, QuitWithADayFileThatCannotBeWrittenStillSaysFarewellAndCloses) {
    std::filesystem::remove_all(Dir.Path());
    Shell.Calls.clear();
    Rules.Quit();
    EXPECT_EQ(Shell.Calls, (std::vector<std::string>{"sleep 1000", "report", "close"}));
    EXPECT_EQ(Shell.Reported, std::vector<std::string>{"Invalid filename"});
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
    EXPECT_EQ(Server.Received(), "Quit\r\nquit\r\n");
}

#ifndef _WIN32
// A line the day file could not take after it went out (a full disk) is the server's: cleared
// and kept in the history, the failure shown once.
TEST_F(WindowControllerTest, ALineSentThatTheDayFileCouldNotTakeIsClearedAndReported) {
    TFailingDayFile full(Dir.Path() / "quelt240615.log");
    Shell.Input = "look";
    EXPECT_TRUE(Rules.KeyPress(TWindowController::Enter));
    EXPECT_EQ(Shell.Input, "");
    EXPECT_EQ(Shell.Reported, std::vector<std::string>{TFailingDayFile::Message});
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "look\r\n"; }, 5s));
    EXPECT_TRUE(Rules.HistoryKey(true));
    EXPECT_EQ(Shell.Input, "look");
}
#endif

TEST_F(WindowControllerTest, AfterTheServersCloseQuitOnlyCloses) {
    Server.Close();
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
    ASSERT_TRUE(Eventually([&] { return Client.Readable(); }, [] {}));
    EXPECT_EQ(TickError(), "Connection Closed Gracefully.");
    Shell.Calls.clear();
    EXPECT_NO_THROW(Rules.Quit());
    EXPECT_EQ(Shell.Calls, std::vector<std::string>{"close"});
}

TEST_F(WindowControllerTest, MinimizingHidesIntoTheIconAndALeftClickBringsTheWindowBack) {
    Rules.Activated();
    EXPECT_TRUE(Shell.IconShown);
    EXPECT_FALSE(Shell.ButtonShown);
    Rules.Minimized();
    EXPECT_FALSE(Shell.Visible);
    Rules.IconMouse(TIconMouse::RightUp);
    EXPECT_FALSE(Shell.Visible);
    Rules.IconMouse(TIconMouse::LeftUp);
    EXPECT_TRUE(Shell.Visible);
    EXPECT_FALSE(Shell.IconShown);
    Rules.Minimized();
    ASSERT_TRUE(Shell.IconShown);
    Rules.Destroyed(); // the icon goes with the window
    EXPECT_FALSE(Shell.IconShown);
}

// The tick gives the keyboard back to the input line from anywhere but the player's hands.
TEST_F(WindowControllerTest, ATickTakesTheKeyboardOnlyFromWhereThePlayerDoesNotHoldIt) {
    const struct {
        TKeyboard At;
        bool Taken;
    } cases[] = {
        {TKeyboard::Elsewhere, true},
        {TKeyboard::Input, false}, // already there: its selection stays as it is
        {TKeyboard::Menu, false},  // an open menu, or the menu bar after a tap of Alt
        {TKeyboard::Drag, false},
    };
    for (const auto& c : cases) {
        Shell.Keyboard = c.At;
        const int before = Shell.Focuses;
        Rules.Tick();
        Rules.Shown();
        EXPECT_EQ(Shell.Focuses - before, c.Taken ? 2 : 0) << int(c.At);
    }
}

// A secret typed for a prompt that ends before Enter never shows in the clear: however the
// prompt ends, the input line is emptied before the mask comes off, and Enter then sends,
// logs and keeps nothing of it.
TEST_F(WindowControllerTest, ASecretTypedForAPromptThatEndsBeforeEnterIsEmptiedBeforeTheMaskGoes) {
    Arrive("\xff\xfb\x01Password: ");
    Rules.Tick();
    ASSERT_TRUE(Rules.InputMasked());
    Shell.Input = "hunter2";
    Shell.Calls.clear();
    Arrive("\xff\xfc\x01\r\n");
    Rules.Tick();
    EXPECT_FALSE(Rules.InputMasked());
    EXPECT_EQ(Shell.Calls, (std::vector<std::string>{"off", "text ", "unmask", "on"}));
    EXPECT_FALSE(Rules.KeyPress(TWindowController::Enter)); // nothing left to send
    EXPECT_TRUE(Rules.HistoryKey(true));
    EXPECT_EQ(Shell.Input, "");
    Rules.KeyPress(TWindowController::Enter);
    EXPECT_EQ(ReadFile(Dir.Path() / "quelt240615.log").find("hunter2"), std::string::npos);
}

// The same when the link ends under the prompt: the server closes it or resets it, or the send
// of the secret itself finds it gone.
TEST_F(WindowControllerTest, ASecretIsEmptiedWhenTheLinkEndsUnderThePrompt) {
    enum class TEnd { Close, Reset, FailedSend };
    for (const TEnd end : {TEnd::Close, TEnd::Reset, TEnd::FailedSend}) {
        SCOPED_TRACE(int(end));
        TGameServer server;
        TTCPClient client;
        TRecordingShell shell;
        TWindowController rules(shell, client, Time, Dir.Prefix());
        client.Host = "127.0.0.1";
        client.Port = server.Port();
        ASSERT_TRUE(rules.Start(client.TryConnect(TServerSession::ConnectTimeout)));
        ASSERT_TRUE(server.WaitForClient(5s));
        ASSERT_TRUE(Arrived(server, client, "\xff\xfb\x01Password: "));
        rules.Tick();
        ASSERT_TRUE(rules.InputMasked());
        shell.Input = "hunter2";
        if (end == TEnd::Close)
            server.Close();
        else
            server.Reset();
        ASSERT_TRUE(Eventually([&] { return client.Readable(); }, [] {}));
        if (end == TEnd::FailedSend)
            EXPECT_NE(ErrorMessage([&] { rules.KeyPress(TWindowController::Enter); }), "");
        else
            EXPECT_NE(ErrorMessage([&] { rules.Tick(); }), "");
        EXPECT_FALSE(rules.InputMasked());
        EXPECT_EQ(shell.Input, "");
        EXPECT_FALSE(rules.KeyPress(TWindowController::Enter));
        EXPECT_EQ(server.Received(), "");
    }
    EXPECT_EQ(ReadFile(Dir.Path() / "quelt240615.log").find("hunter2"), std::string::npos);
}

TEST(WindowControllerStartTest, AFailedConnectClosesTheWindowAndIsRethrownForTheBox) {
    TTempDir dir;
    TTestTime time;
    TRecordingShell shell;
    TTCPClient client;
    TWindowController rules(shell, client, time, dir.Prefix());
    try {
        rules.Start(std::make_exception_ptr(EQueltError("Connect timed out.")));
        FAIL();
    } catch (const EQueltError& e) {
        EXPECT_STREQ(e.what(), "Connect timed out.");
    }
    EXPECT_EQ(shell.Closes, 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

} // namespace
