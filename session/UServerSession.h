#pragma once

#include "ISessionHost.h"
#include "UEchoWatch.h"
#include "ULog.h"
#include "UTCPClient.h"

#include <memory>

// The logic of the main window's session handlers: connect at start-up, the poll tick, sending
// typed lines, and the farewells. Errors propagate to the caller, which shows them.
class TServerSession {
public:
    static constexpr std::chrono::milliseconds ConnectTimeout{5000};
    static constexpr int FarewellPauseMs = 1000;
    static constexpr std::size_t ReceiveBufferSize = 1024;
    static constexpr char Enter = '\r';

    TServerSession(ISessionHost& host, TTCPClient& client, ITimeSource& time);

    // Start-up: connects; on failure closes the window and rethrows the connect error, so the
    // caller can show it. On success creates the log beside the executable.
    void FormCreate();

    // One poll tick: lets events run, receives at most 1024 bytes and logs them with the pane,
    // then focuses the input line when the window is visible. A server's close or reset
    // disconnects and raises once. After a failed log write, ticks only retry what was not
    // logged, without raising again, until it goes through; meanwhile the server's data waits
    // in the connection.
    void Timer1Timer();

    // A character typed into the input line. On Enter with text: logs the line, sends it and
    // clears the input line, and sets key to 0 so the input line does not see it. While the
    // server has announced a password prompt, the log gets the stamp alone, not the text.
    void EditInputKeyPress(char& key);

    // File > Quit: sends and logs "Quit" as if typed, then closes the window.
    void Quit1Click();

    // The window is closing: while connected sends "quit" (unlogged), pauses 1000 ms and
    // disconnects. Throws when the send fails; the window should then stay open.
    void FormClose();

    // The session log; null until a successful FormCreate.
    TLog* Log() { return FLog.get(); }

private:
    void Receive();
    void SendInputLine(bool secret, char& key);
    void Disconnect();
    // No password prompt is pending any more: the input line shows what is typed again.
    void ForgetPrompt();
    // Logs received text with the pane; on failure keeps what was not logged for a retry.
    void LogReceived(std::string_view text);
    bool RetryUnlogged();

    ISessionHost& FHost;
    TTCPClient& FClient;
    ITimeSource& FTime;
    std::unique_ptr<TLog> FLog;
    TEchoWatch FEcho;
    bool FLogFailed = false;
    std::string FUnlogged; // received text that a failed log write did not take
};
