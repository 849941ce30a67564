#pragma once

// The operating-system part of the TCP client: every call that touches the socket API lives
// behind these functions, in USocketPosix.cpp and USocketWin32.cpp.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// Resolves host and connects to the first of its addresses that answers, racing them: the
// next attempt starts 250 ms after the last one while none has answered (at once when one
// fails), alternating the families, and the first connection made wins. timeout bounds the
// whole of it, name resolution included. The connection probes a silent peer (keepalive) and
// gives up on unacknowledged data, so that a dead link is reported within two minutes.
// Throws ESocketError on failure (a refusal first, when any address refused), and
// EQueltError "Connect timed out." when the time ran out.
Handle Connect(const std::string& host, int port, std::chrono::milliseconds timeout);

// The calls the race above is made of, one system's each.

// One resolved address, as the system's socket calls take it.
struct Address {
    int Family = 0, Type = 0, Protocol = 0;
    int Length = 0;
    alignas(8) unsigned char Bytes[128] = {}; // a sockaddr_storage
};

// Every address of host, in the resolver's order. Blocks; throws ESocketError.
std::vector<Address> Resolve(const std::string& host, int port);

// The addresses of a resolver's list (an addrinfo chain: the same fields on every system).
template <class AddrInfo> std::vector<Address> AddressesOf(const AddrInfo* list) {
    std::vector<Address> addresses;
    for (const AddrInfo* a = list; a; a = a->ai_next) {
        Address address;
        if (a->ai_addrlen > sizeof address.Bytes)
            continue;
        address.Family = a->ai_family;
        address.Type = a->ai_socktype;
        address.Protocol = a->ai_protocol;
        address.Length = static_cast<int>(a->ai_addrlen);
        std::memcpy(address.Bytes, a->ai_addr, a->ai_addrlen);
        addresses.push_back(address);
    }
    return addresses;
}

// The race of Connect over addresses already resolved, in their order.
Handle ConnectAny(const std::vector<Address>& addresses, std::chrono::milliseconds timeout);

// Starts a non-blocking connect: the new socket, or NoHandle with error set.
Handle StartConnect(const Address& address, int& error);

// A started connect that has an answer: the socket's index and 0 when it connected, or the
// system's error number.
struct Answer {
    std::size_t Index;
    int Error;
};

// Waits up to timeoutMs for answers to the started connects.
std::vector<Answer> AwaitConnects(const std::vector<Handle>& started, int timeoutMs);

// Makes a socket whose connect succeeded the connection the program uses: blocking, no Nagle
// delay, and the dead-link bounds above.
void Settle(Handle h);

// Error numbers the race ranks: refused is the most telling, timed out next.
extern const int Refused;
extern const int TimedOut;

// The system's numbers for the ways a connection ends for good, which IsConnectionLost lists
// once for every system. Where a system has no such error, its number repeats another's.
extern const int Aborted;
extern const int Reset;
extern const int ShutDown;
extern const int BrokenPipe;
extern const int NetworkReset;
extern const int HostUnreachable;
extern const int NetworkUnreachable;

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

// True for the errors after which the connection is gone for good: aborted, reset, shut down,
// not connected, and a dead link given up on (timed out, unreachable, the network reset).
bool IsConnectionLost(int error);

} // namespace Socket
