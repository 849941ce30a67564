/*
 * Runs one background thread that polls either the listening socket or its single client, while
 * callers on other threads change shared state and wake it. Bytes from Send, the greeting and the
 * replies collect in FOutgoing, which Flush empties into the socket. Received bytes gather in
 * FReceived and, with a line handler set, are also cut into lines. FMutex guards this state, but
 * the poll runs without it, so callers can queue meanwhile.
 */
#include "UGameServer.h"

using namespace FixtureNet;

TGameServer::TGameServer(int port, const std::string& address) {
    FListener = Listen(address, port, FPort);
    FThread = std::thread([this] { Run(); });
}

TGameServer::~TGameServer() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    Wake();
    // The join comes before the sockets are closed: after it the server's thread no longer uses
    // them, and FClient can be read without the mutex.
    FThread.join();
    CloseSock(FClient);
    CloseSock(FListener);
}

// Run calls both handlers with the mutex held, so they must not call this object's locking
// methods, such as Send: one thread cannot lock a std::mutex twice.
void TGameServer::Converse(GreetHandler greet, LineHandler onLine) {
    std::lock_guard lock(FMutex);
    FGreet = std::move(greet);
    FOnLine = std::move(onLine);
}

void TGameServer::Wake() {
    FWake.Signal();
}

void TGameServer::Send(std::string_view bytes) {
    {
        std::lock_guard lock(FMutex);
        FOutgoing.append(bytes);
    }
    // Run may be asleep in a poll without timeout that does not watch for writing; the wake brings
    // it round to Flush.
    Wake();
}

void TGameServer::Close() {
    {
        std::lock_guard lock(FMutex);
        FCloseWhenSent = true;
    }
    Wake();
}

void TGameServer::Reset() {
    {
        std::lock_guard lock(FMutex);
        FResetNow = true;
    }
    Wake();
}

std::string TGameServer::Received() const {
    std::lock_guard lock(FMutex);
    return FReceived;
}

int TGameServer::Connections() const {
    std::lock_guard lock(FMutex);
    return FConnections;
}

bool TGameServer::WaitFor(const std::function<bool(const std::string&)>& done,
                          Duration timeout) const {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, timeout, [&] { return done(FReceived); });
}

bool TGameServer::WaitForClient(Duration timeout) const {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, timeout, [&] { return FClient != NoSock; });
}

bool TGameServer::WaitUntilSent(Duration timeout) const {
    std::unique_lock lock(FMutex);
    // An empty queue means the socket took the bytes, not that the client has read them. Without a
    // client the wait goes on.
    return FChanged.wait_for(lock, timeout, [&] { return FClient != NoSock && FOutgoing.empty(); });
}

bool TGameServer::WaitForDisconnect(Duration timeout) const {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, timeout, [&] { return FConnections > 0 && FClient == NoSock; });
}

// Called with the mutex held.
void TGameServer::DropClient(bool reset) {
    if (FClient == NoSock)
        return;
    if (reset)
        ResetSock(FClient);
    else
        CloseSock(FClient);
    FClient = NoSock;
    // What was queued or half received belonged to this client and must not reach the next;
    // FReceived is kept across clients.
    FOutgoing.clear();
    FLinePending.clear();
    FCloseWhenSent = false;
    FChanged.notify_all();
}

// Called with the mutex held.
void TGameServer::Flush() {
    while (FClient != NoSock && !FOutgoing.empty()) {
        const long n = FixtureNet::Send(FClient, FOutgoing.data(), FOutgoing.size());
        if (n < 0) {
            // A full or interrupted send is tried again when the poll says the socket can take
            // more.
            if (!Transient(LastError()))
                DropClient(false);
            break;
        }
        // A send may take only part: of 10 bytes queued and 4 taken, 6 stay and the loop tries
        // again.
        FOutgoing.erase(0, static_cast<std::size_t>(n));
    }
    if (FOutgoing.empty())
        FChanged.notify_all();
    if (FClient != NoSock && FOutgoing.empty() && FCloseWhenSent)
        DropClient(false);
}

void TGameServer::Run() {
    for (;;) {
        // Winsock's poll takes no placeholder entries: only the sockets to watch are listed.
        pollfd p[3] = {{FWake.ReadEnd(), POLLIN, 0}};
        unsigned count = 1;
        // Entry 0 is the wake pair, so a watched socket has index 1, and -1 means it was not
        // polled this round.
        int listener = -1, client = -1;
        {
            std::lock_guard lock(FMutex);
            if (FStop)
                return;
            // Only one client at a time: new callers wait in the backlog.
            if (FClient == NoSock) {
                listener = int(count);
                p[count++] = {FListener, POLLIN, 0};
            } else {
                client = int(count);
                // Writing is watched only while bytes are queued; otherwise an idle, writable
                // socket would end each poll at once and the thread would spin.
                p[count++] = {FClient,
                              static_cast<short>(POLLIN | (FOutgoing.empty() ? 0 : POLLOUT)), 0};
            }
        }
        if (FixtureNet::Poll(p, count, -1) < 0 && !Transient(LastError()))
            return;
        std::lock_guard lock(FMutex);
        // Drained under the mutex before the flags are read: a request made later signals again
        // and ends the next poll.
        if (p[0].revents & POLLIN)
            FWake.Drain();
        if (FStop)
            return;
        if (FResetNow) {
            // Cleared even when there is no client, so an old request cannot hit a later
            // connection.
            FResetNow = false;
            DropClient(true);
        }
        if (FClient == NoSock && listener > 0 && (p[listener].revents & POLLIN)) {
            FClient = Accept(FListener);
            if (FClient != NoSock) {
                ++FConnections;
                if (FGreet)
                    FOutgoing += FGreet();
                FChanged.notify_all();
            }
        }
        if (FClient != NoSock && client > 0 && p[client].fd == FClient &&
            (p[client].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[65536];
            const long n = Receive(FClient, buffer, sizeof buffer);
            if (n <= 0 && !(n < 0 && Transient(LastError()))) {
                DropClient(false);
                continue;
            }
            if (n > 0) {
                FReceived.append(buffer, static_cast<std::size_t>(n));
                FChanged.notify_all();
                if (FOnLine) {
                    FLinePending.append(buffer, static_cast<std::size_t>(n));
                    std::size_t end;
                    // A chunk may hold several lines or part of one: from "ab\r\ncd" the handler
                    // gets "ab", and "cd" waits in FLinePending for its newline.
                    while (FClient != NoSock &&
                           (end = FLinePending.find('\n')) != std::string::npos) {
                        std::string line = FLinePending.substr(0, end);
                        FLinePending.erase(0, end + 1);
                        if (!line.empty() && line.back() == '\r')
                            line.pop_back();
                        Reply r = FOnLine(line);
                        FOutgoing += r.Text;
                        if (r.Close)
                            FCloseWhenSent = true;
                    }
                }
            }
        }
        Flush();
    }
}
