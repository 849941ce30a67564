#pragma once

#include "UFixtureNet.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// A scripted game server on loopback for tests and the demo: it accepts one client at a time,
// sends what it is told (queued, so a large send never blocks the caller), records every byte
// it receives, and closes or resets the connection on request. With a line handler it answers
// each received line itself (the demo realm).
class TGameServer {
public:
    using Duration = std::chrono::milliseconds;
    // Called on the server's thread for each line the client sends (without CR LF); returns the
    // reply and whether to close the connection after it.
    struct Reply {
        std::string Text;
        bool Close = false;
    };
    using LineHandler = std::function<Reply(std::string_view line)>;
    using GreetHandler = std::function<std::string()>;

    // Listens on address:port; port 0 picks a free one.
    explicit TGameServer(int port = 0, const std::string& address = "127.0.0.1");
    ~TGameServer();
    TGameServer(const TGameServer&) = delete;
    TGameServer& operator=(const TGameServer&) = delete;

    int Port() const { return FPort; }

    // Makes the server converse: greeting on connect, a reply per line.
    void Converse(GreetHandler greet, LineHandler onLine);

    // Queues bytes to the current (or next) client.
    void Send(std::string_view bytes);
    // Closes the connection once everything queued is sent (an orderly FIN).
    void Close();
    // Aborts the connection at once with a TCP reset; queued bytes are dropped.
    void Reset();

    // Everything received from clients so far.
    std::string Received() const;
    // Waits until the received bytes satisfy done, or timeout passes; returns done's last answer.
    bool WaitFor(const std::function<bool(const std::string&)>& done, Duration timeout) const;
    bool WaitForClient(Duration timeout) const;
    bool WaitUntilSent(Duration timeout) const;
    bool WaitForDisconnect(Duration timeout) const;
    // Total connections accepted.
    int Connections() const;

private:
    void Run();
    void Wake();
    void DropClient(bool reset);
    void Flush();

    FixtureNet::Sock FListener = FixtureNet::NoSock;
    FixtureNet::Sock FClient = FixtureNet::NoSock;
    FixtureNet::TWakePair FWake;
    int FPort = 0;
    bool FStop = false;
    bool FCloseWhenSent = false;
    bool FResetNow = false;
    int FConnections = 0;
    std::string FOutgoing;
    std::string FReceived;
    std::string FLinePending;
    GreetHandler FGreet;
    LineHandler FOnLine;
    mutable std::mutex FMutex;
    mutable std::condition_variable FChanged;
    std::thread FThread;
};
