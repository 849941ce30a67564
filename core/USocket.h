#pragma once

// The operating-system part of the TCP client: every call that touches the socket API lives
// behind these functions, in USocketPosix.cpp and USocketWin32.cpp.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Socket {

#ifdef _WIN32
using Handle = std::uintptr_t; // a SOCKET
inline constexpr Handle NoHandle = ~Handle{0};
#else
using Handle = int;
inline constexpr Handle NoHandle = -1;
#endif

// The system's error number for a socket that is not connected.
extern const int NotConnected;

// Outcome of a call that can fail: 0, or the system's error number.
struct Result {
    int Error = 0;
    bool Ok() const { return Error == 0; }
};

// Process-wide set-up (ignore SIGPIPE where sends cannot suppress it; start Winsock). Safe to
// call repeatedly.
void Startup();

// Resolves host and connects to the first address that accepts, trying them in turn, each
// attempt bounded by what is left of timeout. Resolution itself is not bounded.
// Throws ESocketError on failure, and EQueltError "Connect timed out." when the time ran out.
Handle Connect(const std::string& host, int port, std::chrono::milliseconds timeout);

// Sends all of data, retrying short writes; never raises SIGPIPE.
Result SendAll(Handle h, const char* data, std::size_t size);

// True when a receive would not block: data, the peer's close or an error pending.
// Never waits; a failing check reports false.
bool Readable(Handle h);

// One recv: the count, 0 on the peer's close, or minus the system's error number.
long Receive(Handle h, char* buffer, std::size_t size);

void Close(Handle h);

// The user-facing description of a system error number, ending in a period.
std::string Describe(int error);

// True for the errors after which the connection is gone for good (aborted, reset, shut down).
bool IsConnectionLost(int error);

} // namespace Socket
