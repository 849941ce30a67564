#pragma once

#include "UDesign.h"
#include "USocket.h"

#include <chrono>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

// The program's one TCP connection to the game server. Blocking connect with a time limit,
// whole-line writes, and a raw readiness check and receive for the poll tick.
class TTCPClient {
public:
    TTCPClient();
    ~TTCPClient();
    TTCPClient(const TTCPClient&) = delete;
    TTCPClient& operator=(const TTCPClient&) = delete;

    std::string Host = "localhost";
    int Port = Design::Port;

    // Resolves Host, then connects to Host:Port within timeout (see Socket::Connect). Throws
    // EQueltError on failure; the client then stays unconnected.
    void Connect(std::chrono::milliseconds timeout);

    // The same, for a connect made while the program is still starting up: what it failed
    // with, or null when it connected. Never throws.
    std::exception_ptr TryConnect(std::chrono::milliseconds timeout);

    // True from a successful connect until Disconnect or a send that found the connection lost.
    bool Connected() const { return FState == State::Connected; }

    // Sends text and CR LF in one write. Throws "Connection Closed Gracefully." after a send
    // found the connection lost, "Not Connected" when there is no connection, ESocketError when
    // the send fails (a lost connection also closes the socket).
    void WriteLn(std::string_view text);
    // Throws what WriteLn throws before it sends anything: "Connection Closed Gracefully." or
    // "Not Connected"; nothing while connected.
    void CheckConnected() const;

    // True when Receive would return at once. Never waits, never throws.
    bool Readable() const;

    // One receive of at most size bytes: the count, 0 when the server closed its side, or minus
    // the system's error number. Never throws.
    long Receive(char* buffer, std::size_t size);

    // Closes the connection; the client is unconnected afterwards.
    void Disconnect();

private:
    enum class State { Idle, Connected, ClosedBySendFailure };

    Socket::Handle FSocket = Socket::NoHandle;
    State FState = State::Idle;
    std::string FLine; // reused buffer for text + CR LF
};
