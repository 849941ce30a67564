#include "UServerSession.h"

#include "EInOutError.h"
#include "EQueltError.h"

#include <array>

namespace {

// Switches the timer back on however the tick ends.
class TTimerPause {
public:
    explicit TTimerPause(ISessionLoop& loop) : FLoop(loop) { FLoop.SetTimerEnabled(false); }
    ~TTimerPause() { FLoop.SetTimerEnabled(true); }
    TTimerPause(const TTimerPause&) = delete;
    TTimerPause& operator=(const TTimerPause&) = delete;

private:
    ISessionLoop& FLoop;
};

} // namespace

TServerSession::TServerSession(ISessionWindow& window, ISessionLoop& loop, TTCPClient& client,
                               ITimeSource& time, std::string dayFileDirectory)
    : FWindow(window), FLoop(loop), FClient(client), FTime(time),
      FDayFileDirectory(std::move(dayFileDirectory)) {}

void TServerSession::Start(std::exception_ptr connectFailure) {
    if (connectFailure) {
        FWindow.CloseWindow();
        std::rethrow_exception(connectFailure);
    }
    if (!FClient.Connected()) {
        FWindow.CloseWindow();
        return;
    }
    FLog = std::make_unique<TLog>(FDayFileDirectory + "quelt", FTime);
}

void TServerSession::Poll() {
    if (!FClient.Connected())
        return;
    TTimerPause pause(FLoop);
    FLoop.ProcessPendingEvents();
    // The events may have ended the session (File > Quit, the close box).
    if (!FClient.Connected())
        return;
    if (FLogFailed && !RetryUnlogged())
        return; // reported once already; the server's data waits in the connection
    if (FClient.Readable())
        Receive();
    if (FWindow.WindowVisible())
        FWindow.FocusInput();
}

void TServerSession::Receive() {
    std::array<char, ReceiveBufferSize> buffer;
    const long n = FClient.Receive(buffer.data(), buffer.size());
    if (n == 0) {
        Disconnect();
        throw EQueltError("Connection Closed Gracefully.");
    }
    if (n < 0) {
        Disconnect();
        throw ESocketError(static_cast<int>(-n), Socket::Describe(static_cast<int>(-n)));
    }
    const std::string_view received(buffer.data(), static_cast<std::size_t>(n));
    const bool masked = FEcho.ServerEchoes();
    FEcho.Feed(received);
    if (FEcho.ServerEchoes() != masked)
        FWindow.SetInputMasked(FEcho.ServerEchoes());
    LogReceived(received);
}

void TServerSession::Disconnect() {
    FClient.Disconnect();
    ForgetPrompt();
}

void TServerSession::ForgetPrompt() {
    if (FEcho.ServerEchoes())
        FWindow.SetInputMasked(false);
    FEcho.Reset();
}

void TServerSession::LogReceived(std::string_view text) {
    try {
        FLog->Write(text, &FWindow.OutputPane());
        FLogFailed = false;
        FUnlogged.clear();
    } catch (const EInOutError& e) {
        FLogFailed = true;
        FUnlogged.assign(text.substr(std::min(e.Handled(), text.size())));
        throw;
    }
}

// The retry writes the text a failed tick could not log, or, when all of it was logged and only
// closing failed, just opens the day file again.
bool TServerSession::RetryUnlogged() {
    const std::string pending = std::move(FUnlogged);
    try {
        LogReceived(pending);
    } catch (const EInOutError&) {
        return false;
    }
    return true;
}

std::string TServerSession::FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

TServerSession::TSubmitted TServerSession::SubmitLine(const std::string& text) {
    const std::string line = FirstLine(text);
    if (line.empty())
        return {};
    return {true, Send(line, FEcho.ServerEchoes(), false)};
}

// The day file says a line was sent only once it was: a line that never went out (no
// connection, a dead link) is not in it. Opening the day file first keeps a line from going out
// while the day file cannot take it, as a line that fails to log always has been.
std::exception_ptr TServerSession::Send(const std::string& line, bool secret, bool farewell) {
    FClient.CheckConnected();
    std::exception_ptr unlogged;
    try {
        FLog->Write({}, nullptr);
    } catch (const EInOutError&) {
        if (!farewell)
            throw;
        unlogged = std::current_exception();
    }
    try {
        FClient.WriteLn(line);
    } catch (...) {
        if (!FClient.Connected())
            ForgetPrompt(); // the failed send closed the socket: no prompt is pending any more
        throw;
    }
    if (unlogged)
        return unlogged;
    // A secret line still goes to the server as typed; the day file only learns that a line was
    // sent at that minute.
    try {
        FLog->Write(secret ? std::string_view("\r\n") : std::string_view(line), nullptr);
    } catch (const EInOutError&) {
        return std::current_exception();
    }
    return nullptr;
}

// Once the connection is gone (the server closed it, a failed send closed it) there is nobody
// to say goodbye to: File > Quit closes the window at once, as the close box does. A farewell
// the day file cannot take is said all the same, and its caller says the close's farewell before
// showing the failure: while its box is open the link could end, and the window could not close
// then.
std::exception_ptr TServerSession::Quit() {
    if (!FClient.Connected()) {
        FWindow.CloseWindow();
        return nullptr;
    }
    const std::exception_ptr unlogged = Send("Quit", false, true); // our own farewell is no secret
    if (!unlogged)
        FWindow.CloseWindow();
    return unlogged;
}

void TServerSession::Farewell() {
    if (!FClient.Connected())
        return;
    FClient.WriteLn("quit");
    FLoop.Sleep(FarewellPauseMs);
    Disconnect();
}
