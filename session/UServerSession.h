#pragma once

#include "ISessionLoop.h"
#include "ISessionWindow.h"
#include "UEchoWatch.h"
#include "ULog.h"
#include "UTCPClient.h"

#include <exception>
#include <memory>

// The server session: connects at start-up, polls the connection at each tick, logs and sends
// what the player submits, and says the farewells. A shell calls these from its handlers and
// shows what they throw.
class TServerSession {
public:
    static constexpr std::chrono::milliseconds ConnectTimeout{5000};
    static constexpr int FarewellPauseMs = 1000;
    static constexpr std::size_t ReceiveBufferSize = 1024;

    // dayFileDirectory: where the day files go, with its trailing separator.
    TServerSession(ISessionWindow& window, ISessionLoop& loop, TTCPClient& client,
                   ITimeSource& time, std::string dayFileDirectory);

    // Start-up, with the outcome of the client's connect (null: it connected): a failure closes
    // the window and is rethrown, so the caller can show it; without a connection the window
    // closes. Otherwise creates the log in the day files' directory.
    void Start(std::exception_ptr connectFailure);

    // One poll tick: lets events run, receives at most 1024 bytes and logs them with the pane,
    // then focuses the input line when the window is visible. A server's close or reset
    // disconnects and raises once. After a failed log write, ticks only retry what was not
    // logged, without raising again, until it goes through; meanwhile the server's data waits
    // in the connection.
    void Poll();

    // What became of a submitted line: whether it went out, and, when it went out but the day
    // file then failed to take it, that failure, for the caller to report once the line is
    // the server's.
    struct TSubmitted {
        bool WentOut = false;
        std::exception_ptr Unlogged;
    };

    // A line the player confirmed with Enter: sends it and logs it once it went out, so that the
    // day file holds only what was sent. Nothing is sent for an empty line (WentOut false), nor
    // while the day file cannot be opened, nor without a connection: those throw, before
    // anything is logged, and the line stays the player's; so does a send that fails. While
    // the server has announced a password prompt, the log gets the stamp alone. Only the text
    // up to its first line break counts (FirstLine), however it reached the input line: a CR or
    // LF inside would be a second command to the server and an unstamped line in the day file.
    TSubmitted SubmitLine(const std::string& text);
    // The text up to its first CR or LF.
    static std::string FirstLine(const std::string& text);

    // File > Quit: submits "Quit" as if typed, then closes the window; without a connection it
    // only closes the window. A day file that cannot take "Quit" does not keep the farewell
    // from being said: "Quit" goes out, and the failure is returned, the window left open for
    // the caller to say the close's farewell (Farewell), show the failure and close it. Throws
    // when "Quit" cannot be sent; the window then stays.
    std::exception_ptr Quit();

    // The window is closing: while connected sends "quit" (unlogged), pauses 1000 ms and
    // disconnects. Throws when the send fails; the window should then stay open.
    void Farewell();

private:
    void Receive();
    // Sends a line and logs it once it went out (a secret as the stamp alone). farewell: a day
    // file that cannot be opened does not keep it back, and the failure is returned; any other
    // line it keeps back, by throwing. Returns the day file's failure for a line that went out.
    std::exception_ptr Send(const std::string& line, bool secret, bool farewell);
    void Disconnect();
    // No password prompt is pending any more: the input line shows what is typed again.
    void ForgetPrompt();
    // Logs received text with the pane; on failure keeps what was not logged for a retry.
    void LogReceived(std::string_view text);
    bool RetryUnlogged();

    ISessionWindow& FWindow;
    ISessionLoop& FLoop;
    TTCPClient& FClient;
    ITimeSource& FTime;
    const std::string FDayFileDirectory;
    std::unique_ptr<TLog> FLog;
    TEchoWatch FEcho;
    bool FLogFailed = false;
    std::string FUnlogged; // received text that a failed log write did not take
};
