#pragma once

// The few socket calls the fixture server makes, on POSIX and on Winsock, so that the same
// server runs in the Linux tests and in the Windows tests under Wine.

#include <cstdint>
#include <string>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <poll.h>
#endif

namespace FixtureNet {

#ifdef _WIN32
using Sock = SOCKET;
inline const Sock NoSock = INVALID_SOCKET;
#else
using Sock = int;
inline constexpr Sock NoSock = -1;
#endif

// Starts the socket library and ignores SIGPIPE; once per process.
void Startup();
// A non-blocking listening socket on address:port (port 0: any free one); boundPort is the one
// it got. Throws std::runtime_error.
Sock Listen(const std::string& address, int port, int& boundPort);
// A non-blocking accepted client, or NoSock.
Sock Accept(Sock listener);
void CloseSock(Sock s);
// Closes with a TCP reset instead of an orderly close.
void ResetSock(Sock s);
// send and recv without signals; a negative count is an error (LastError tells which).
long Send(Sock s, const char* data, std::size_t size);
long Receive(Sock s, char* buffer, std::size_t size);
// The error of the last failed call, and whether it means "try again later".
int LastError();
bool Transient(int error);
// poll over the given entries; -1 waits for ever.
int Poll(pollfd* entries, unsigned count, int timeoutMs);

// A pair of connected descriptors that wake the server's poll from another thread.
class TWakePair {
public:
    TWakePair();
    ~TWakePair();
    TWakePair(const TWakePair&) = delete;
    TWakePair& operator=(const TWakePair&) = delete;
    Sock ReadEnd() const { return FRead; }
    void Signal();
    void Drain();

private:
    Sock FRead = NoSock, FWrite = NoSock;
};

} // namespace FixtureNet
