#include "UServerSession.h"
#include "UTickSpeech.h"

#include "EQueltError.h"
#include "TTestSupport.h"
#include "UGameServer.h"

#include <gtest/gtest.h>

#include <thread>

#include <functional>

namespace {

using namespace std::chrono_literals;

// The window's side of the session, recording what the session asks of it. Closing runs the
// session's farewell as the real window does.
class TTestHost : public ISessionWindow, public ISessionLoop {
public:
    TRecordingPane Pane;
    IOutputPane* Shown = nullptr; // what the session appends to, when not Pane itself
    bool Visible = true;
    bool Masked = false;
    int Focused = 0;
    int Closed = 0;
    std::vector<std::string> Calls; // timer switches, sleeps, closes in order
    std::function<void()> OnProcessEvents;
    std::function<void()> OnClose;

    IOutputPane& OutputPane() override { return Shown ? *Shown : Pane; }
    bool WindowVisible() override { return Visible; }
    void SetInputMasked(bool masked) override { Masked = masked; }
    void FocusInput() override { ++Focused; }
    void CloseWindow() override {
        ++Closed;
        Calls.push_back("close");
        if (OnClose)
            OnClose();
    }
    void ProcessPendingEvents() override {
        if (OnProcessEvents)
            OnProcessEvents();
    }
    void SetTimerEnabled(bool enabled) override { Calls.push_back(enabled ? "on" : "off"); }
    void Sleep(int milliseconds) override {
        Calls.push_back("sleep " + std::to_string(milliseconds));
    }
};

class ServerSessionTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TTestTime Time;
    TGameServer Server;
    TTCPClient Client;
    TTestHost Host;
    TServerSession Session{Host, Host, Client, Time, Dir.Prefix()};

    void SetUp() override {
        Host.OnClose = [this] { Session.Farewell(); };
        Client.Host = "127.0.0.1";
        Client.Port = Server.Port();
        Session.Start(Client.TryConnect(TServerSession::ConnectTimeout));
        ASSERT_TRUE(Client.Connected());
        ASSERT_TRUE(Server.WaitForClient(5s));
    }

    std::string DayFile() const { return ReadFile(Dir.Path() / "quelt240615.log"); }

    // Sends bytes from the server and waits until the client's socket has them all.
    void Arrive(const std::string& bytes) { ASSERT_TRUE(Arrived(Server, Client, bytes)); }

    // Submits a line; true when it went out, which a failure to log it afterwards fails.
    bool Type(const std::string& text) {
        const TServerSession::TSubmitted sent = Session.SubmitLine(text);
        EXPECT_FALSE(sent.Unlogged);
        return sent.WentOut;
    }

    std::string TickError() {
        return ErrorMessage([this] { Session.Poll(); });
    }
};

TEST_F(ServerSessionTest, ATickTakesAtMost1024BytesAndSplitsEachPartOnItsOwn) {
    const std::string line(39, 'x');
    std::string burst;
    for (int i = 0; i < 40; ++i)
        burst += line + "\r\n"; // 41-byte lines: the 25th line's CR is byte 1024, its LF 1025
    Arrive(burst.substr(0, 1500));
    Host.Calls.clear();
    Session.Poll();
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"off", "on"}));
    ASSERT_EQ(Host.Pane.Lines.size(), 25u);
    EXPECT_EQ(Host.Pane.Lines[24], "09:05 " + line);
    Session.Poll();
    // The second part begins with the split pair's LF: an empty line of its own.
    ASSERT_EQ(Host.Pane.Lines.size(), 25u + 13u);
    EXPECT_EQ(Host.Pane.Lines[25], "09:05 ");
    EXPECT_EQ(Host.Pane.Lines.back(), "09:05 " + std::string(24, 'x'));
    EXPECT_EQ(Host.Focused, 2);
    EXPECT_EQ(DayFile().size(), 1500u - 36u * 2u + 38u * 8u); // text less breaks, + stamp, CR LF
}

TEST_F(ServerSessionTest, NothingWaitingStillFocusesTheInputOnlyWhenVisible) {
    Session.Poll();
    EXPECT_EQ(Host.Focused, 1);
    Host.Visible = false;
    Session.Poll();
    EXPECT_EQ(Host.Focused, 1);
    EXPECT_TRUE(Host.Pane.Lines.empty());
}

TEST_F(ServerSessionTest, ASubmittedLineIsLoggedThenSentAndAnEmptyOneIsNot) {
    EXPECT_FALSE(Type(""));
    EXPECT_TRUE(Type("look"));
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r.size() >= 6; }, 5s));
    EXPECT_EQ(Server.Received(), "look\r\n");
    EXPECT_EQ(DayFile(), "09:05 look\r\n");
    EXPECT_TRUE(Host.Pane.Lines.empty());
}

TEST_F(ServerSessionTest, QuitSendsQuitLoggedThenQuitUnloggedPausesAndDisconnects) {
    EXPECT_FALSE(Session.Quit());
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
    EXPECT_EQ(Server.Received(), "Quit\r\nquit\r\n");
    EXPECT_EQ(DayFile(), "09:05 Quit\r\n");
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"close", "sleep 1000"}));
    EXPECT_FALSE(Client.Connected());
}

TEST_F(ServerSessionTest, CloseBoxSendsOnlyQuitUnlogged) {
    Host.CloseWindow();
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
    EXPECT_EQ(Server.Received(), "quit\r\n");
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "quelt240615.log"));
}

TEST_F(ServerSessionTest, ServerCloseIsReportedOnceThenTicksAndCloseDoNothing) {
    Arrive("bye\r\n");
    Server.Close();
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
    EXPECT_EQ(TickError(), "");
    EXPECT_EQ(TickError(), "Connection Closed Gracefully.");
    EXPECT_FALSE(Client.Connected());
    Host.Calls.clear();
    EXPECT_EQ(TickError(), "");
    EXPECT_TRUE(Host.Calls.empty()); // not connected: the tick leaves even the timer alone
    Host.CloseWindow();
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"close"});
    EXPECT_EQ(Host.Pane.Lines, std::vector<std::string>{"09:05 bye"});
}

// A player who left with the game's own quit ends the program with File > Quit: no farewell
// to send, no pause, no box, nothing logged.
TEST_F(ServerSessionTest, QuitAfterTheServerClosedJustClosesTheWindow) {
    Server.Close();
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
    ASSERT_TRUE(Eventually([&] { return Client.Readable(); }, [] {}));
    EXPECT_EQ(TickError(), "Connection Closed Gracefully.");
    Host.Calls.clear();
    EXPECT_NO_THROW(Session.Quit());
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"close"});
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "quelt240615.log"));
    EXPECT_EQ(Server.Received(), "");
}

TEST_F(ServerSessionTest, ServerResetIsReportedAsTheSocketError) {
    if (RunningUnderWine())
        GTEST_SKIP() << "Wine reports a received reset as an orderly close";
    Server.Reset();
    ASSERT_TRUE(Eventually([&] { return Client.Readable(); }, [] {}));
    EXPECT_EQ(TickError(), ResetError);
    EXPECT_FALSE(Client.Connected());
}

// The day file holds only what went out: not a line whose send failed, nor the lines typed once
// the link was gone, however often Enter is pressed.
TEST_F(ServerSessionTest, ALineThatNeverWentOutIsNotLogged) {
    Server.Reset();
    ASSERT_TRUE(Eventually([&] { return Client.Readable(); }, [] {}));
    EXPECT_THROW(Type("look"), ESocketError);
    for (int enter = 0; enter < 2; ++enter)
        EXPECT_EQ(ErrorMessage([&] { Type("look"); }), "Connection Closed Gracefully.");
    EXPECT_EQ(DayFile(), "");
    // The failed send closed the socket: closing the window now closes at once, and so does
    // File > Quit, with nothing more logged.
    Host.Calls.clear();
    Host.CloseWindow();
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"close"});
    Host.Calls.clear();
    EXPECT_FALSE(Session.Quit());
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"close"});
    EXPECT_EQ(DayFile(), "");
}

TEST_F(ServerSessionTest, ALineTypedAfterTheServerClosedIsNotLogged) {
    Server.Close();
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
    ASSERT_TRUE(Eventually([&] { return Client.Readable(); }, [] {}));
    EXPECT_EQ(TickError(), "Connection Closed Gracefully.");
    for (int enter = 0; enter < 3; ++enter)
        EXPECT_EQ(ErrorMessage([&] { Type("look"); }), "Not Connected");
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "quelt240615.log"));
}

// A day file that cannot be opened keeps a typed line back (it stays the player's), but not
// the farewell: File > Quit says it in full, the link closes, and the failure comes back for
// the window to show before it closes. A day file that opens but takes no bytes (a full disk)
// learns of the line only after it went out: the line is the server's, the failure reported.
TEST_F(ServerSessionTest, ADayFileThatCannotTakeALineKeepsItBackButNotTheFarewell) {
    std::string sent;
#ifndef _WIN32
    {
        TFailingDayFile full(Dir.Path() / "quelt240615.log"); // /dev/full: opens, takes nothing
        const TServerSession::TSubmitted look = Session.SubmitLine("look");
        EXPECT_TRUE(look.WentOut);
        EXPECT_EQ(ErrorMessage([&] { std::rethrow_exception(look.Unlogged); }),
                  TFailingDayFile::Message);
        sent = "look\r\n";
    }
#endif
    std::filesystem::remove_all(Dir.Path()); // opening fails
    EXPECT_EQ(ErrorMessage([&] { Session.SubmitLine("north"); }), "Invalid filename");
    Host.Calls.clear();
    const std::exception_ptr unlogged = Session.Quit();
    EXPECT_EQ(ErrorMessage([&] { std::rethrow_exception(unlogged); }), "Invalid filename");
    ASSERT_TRUE(Server.WaitFor([&](const std::string& r) { return r == sent + "Quit\r\n"; }, 5s));
    EXPECT_TRUE(Host.Calls.empty()); // the window and the close's farewell are the caller's
    EXPECT_TRUE(Client.Connected());
}

TEST_F(ServerSessionTest, AFullDiskIsReportedOnceAndNothingReceivedIsLost) {
    const auto day = Dir.Path() / "quelt240615.log";
    TFailingDayFile failing(day);
    Arrive("first\r\n");
    EXPECT_EQ(TickError(), TFailingDayFile::Message);
    Arrive("second\r\n");
    EXPECT_EQ(TickError(), "");
    EXPECT_EQ(TickError(), "");
    EXPECT_TRUE(Client.Readable()); // nothing more was taken from the connection
    EXPECT_TRUE(Host.Pane.Lines.empty());

    failing.Mend();
    EXPECT_EQ(TickError(), "");
    EXPECT_EQ(Host.Pane.Lines, (std::vector<std::string>{"09:05 first", "09:05 second"}));
    EXPECT_EQ(ReadFile(day), "09:05 first\r\n09:05 second\r\n");
}

TEST_F(ServerSessionTest, AMissingDirectoryHoldsTicksUntilItIsBack) {
    Arrive("kept\r\n");
    std::filesystem::remove_all(Dir.Path());
    EXPECT_EQ(TickError(), "Invalid filename");
    EXPECT_EQ(TickError(), "");
    std::filesystem::create_directory(Dir.Path());
    EXPECT_EQ(TickError(), "");
    EXPECT_EQ(Host.Pane.Lines, std::vector<std::string>{"09:05 kept"});
    // A new failure is reported again.
    std::filesystem::remove_all(Dir.Path());
    Arrive("more\r\n");
    EXPECT_EQ(TickError(), "Invalid filename");
}

TEST_F(ServerSessionTest, ATickWhoseEventsClosedTheSessionLeavesTheConnectionAlone) {
    Arrive("unread\r\n");
    Host.OnProcessEvents = [this] { EXPECT_FALSE(Session.Quit()); };
    Host.Calls.clear();
    EXPECT_EQ(TickError(), "");
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"off", "close", "sleep 1000", "on"}));
    EXPECT_TRUE(Host.Pane.Lines.empty());
    EXPECT_EQ(Host.Focused, 0);
}

// A login the telnet way: the password's prompt comes between WILL ECHO and WONT ECHO.
TEST_F(ServerSessionTest, APasswordIsSentButNeverLoggedNorShown) {
    Arrive("Name: ");
    Session.Poll();
    Type("Aldric");
    Arrive("\xff\xfb\x01Password: ");
    Session.Poll();
    EXPECT_TRUE(Host.Masked);
    Type("hunter2");
    Arrive("\xff\xfc\x01\r\nWelcome back.\r\n");
    Session.Poll();
    EXPECT_FALSE(Host.Masked);
    Type("look");

    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r.size() >= 23; }, 5s));
    EXPECT_EQ(Server.Received(), "Aldric\r\nhunter2\r\nlook\r\n");
    EXPECT_EQ(DayFile(), "09:05 Name: \r\n09:05 Aldric\r\n09:05 \xff\xfb\x01Password: \r\n"
                         "09:05 \r\n09:05 \xff\xfc\x01\r\n09:05 Welcome back.\r\n09:05 look\r\n");
}

// What a screen reader would hear of each tick, as both windows announce it.
TEST_F(ServerSessionTest, EachTickSaysItsServerLinesWithoutStampsTelnetBytesOrThePlayersLines) {
    TTickSpeech speech(Host.Pane);
    Host.Shown = &speech;
    Arrive("Name: ");
    Session.Poll();
    EXPECT_EQ(speech.TakeShown(), "Name: ");
    Type("Aldric");
    Arrive("\xff\xfb\x01Password: ");
    Session.Poll();
    EXPECT_EQ(speech.TakeShown(), "Password: ");
    Type("hunter2");
    Arrive("\xff\xfc\x01\r\nWelcome back.\r\n\x1b[1mYou are home.\x1b[0m\r\n");
    Session.Poll();
    EXPECT_EQ(speech.TakeShown(), "Welcome back.\n[1mYou are home.[0m");
    Type("look");
    Session.Poll();
    EXPECT_EQ(speech.TakeShown(), ""); // the player's own lines are not spoken back
    // The pane keeps every byte as received.
    EXPECT_EQ(Host.Pane.Lines[1], "09:05 \xff\xfb\x01Password: ");
    EXPECT_EQ(speech.Recent(1), "[1mYou are home.[0m");
    EXPECT_EQ(speech.Recent(3), "Password: ");
    EXPECT_EQ(speech.Recent(5), "");
}

TEST_F(ServerSessionTest, APromptSplitAcrossTicksStillMasks) {
    Arrive("Password: \xff");
    Session.Poll();
    EXPECT_FALSE(Host.Masked);
    Arrive("\xfb\x01");
    Session.Poll();
    EXPECT_TRUE(Host.Masked);
    Type("secret");
    EXPECT_EQ(DayFile().find("secret"), std::string::npos);
}

TEST_F(ServerSessionTest, AConnectionThatEndsDuringAPromptUnmasks) {
    Arrive("\xff\xfb\x01Password: ");
    Session.Poll();
    ASSERT_TRUE(Host.Masked);
    Server.Close();
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
    EXPECT_EQ(TickError(), "Connection Closed Gracefully.");
    EXPECT_FALSE(Host.Masked);
}

TEST_F(ServerSessionTest, QuitDuringAPromptIsLoggedAsUsual) {
    Arrive("\xff\xfb\x01Password: ");
    Session.Poll();
    EXPECT_FALSE(Session.Quit());
    EXPECT_EQ(DayFile(), "09:05 \xff\xfb\x01Password: \r\n09:05 Quit\r\n");
    EXPECT_FALSE(Host.Masked);
}

TEST(ServerSessionStartTest, RefusedConnectClosesTheWindowAndReportsIt) {
    TTempDir dir;
    TTestTime time;
    TTestHost host;
    TTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = TGameServer().Port(); // listener gone: nothing answers there
    TServerSession session(host, host, client, time, dir.Prefix());
    try {
        session.Start(client.TryConnect(TServerSession::ConnectTimeout));
        FAIL();
    } catch (const ESocketError& e) {
        EXPECT_STREQ(e.what(), RefusedError);
    }
    EXPECT_EQ(host.Closed, 1);
    // No log was made: a tick does nothing, and no day file appears.
    host.Calls.clear();
    session.Poll();
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

} // namespace
