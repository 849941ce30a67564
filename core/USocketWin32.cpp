#include "USocket.h"
#include "USystemText.h"

#include "EQueltError.h"

#include <cstring>
#include <memory>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mstcpip.h>

namespace Socket {

const int NotConnected = WSAENOTCONN;
const int Refused = WSAECONNREFUSED;
const int TimedOut = WSAETIMEDOUT;
const int Aborted = WSAECONNABORTED;
const int Reset = WSAECONNRESET;
const int ShutDown = WSAESHUTDOWN;
const int BrokenPipe = WSAESHUTDOWN; // Winsock has no EPIPE; this is the nearest
const int NetworkReset = WSAENETRESET;
const int HostUnreachable = WSAEHOSTUNREACH;
const int NetworkUnreachable = WSAENETUNREACH;

namespace {

struct AddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

SOCKET Raw(Handle h) {
    return static_cast<SOCKET>(h);
}

bool SetBlocking(SOCKET s, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
}

} // namespace

void Startup() {
    // Winsock counts its users; the program's one start-up lasts for its life.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

std::vector<Address> Resolve(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
        const int error = WSAGetLastError();
        throw ESocketError(error, Describe(error));
    }
    std::unique_ptr<addrinfo, AddrInfoFree> list(found);
    return AddressesOf(list.get());
}

Handle StartConnect(const Address& address, int& error) {
    const SOCKET s = socket(address.Family, address.Type, address.Protocol);
    if (s == INVALID_SOCKET) {
        error = WSAGetLastError();
        return NoHandle;
    }
    SetBlocking(s, false);
    if (connect(s, reinterpret_cast<const sockaddr*>(address.Bytes), address.Length) == 0 ||
        WSAGetLastError() == WSAEWOULDBLOCK) {
        error = 0;
        return static_cast<Handle>(s);
    }
    error = WSAGetLastError();
    closesocket(s);
    return NoHandle;
}

// A connect that succeeded shows as writable, one that failed in the exception set.
std::vector<Answer> AwaitConnects(const std::vector<Handle>& started, int timeoutMs) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    for (Handle h : started) {
        FD_SET(Raw(h), &writable);
        FD_SET(Raw(h), &failed);
    }
    timeval wait{timeoutMs / 1000, timeoutMs % 1000 * 1000};
    std::vector<Answer> answers;
    if (select(0, nullptr, &writable, &failed, &wait) <= 0)
        return answers;
    for (std::size_t i = 0; i < started.size(); ++i) {
        const SOCKET s = Raw(started[i]);
        if (!FD_ISSET(s, &writable) && !FD_ISSET(s, &failed))
            continue;
        int error = 0;
        int len = sizeof error;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0)
            error = WSAGetLastError();
        answers.push_back({i, error});
    }
    return answers;
}

// As on Linux: probes after 45 s of silence, six of them 10 s apart, and data unacknowledged
// for 100 s ends the connection. The per-socket options are Windows 10's; before it, the
// system's ten probes come 5 s apart instead, which gives up within the same two minutes.
void Settle(Handle h) {
    const SOCKET s = Raw(h);
    SetBlocking(s, true);
    auto set = [s](int level, int name, DWORD value) {
        return setsockopt(s, level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
    };
    // ws2ipdef.h's numbers, which mingw-w64's headers lack.
    constexpr int KeepIdle = 3, MaxRetransmitSeconds = 5, KeepCount = 16, KeepInterval = 17;
    set(IPPROTO_TCP, TCP_NODELAY, TRUE);
    set(SOL_SOCKET, SO_KEEPALIVE, TRUE);
    if (!(set(IPPROTO_TCP, KeepIdle, 45) && set(IPPROTO_TCP, KeepInterval, 10) &&
          set(IPPROTO_TCP, KeepCount, 6))) {
        tcp_keepalive values{1, 45000, 5000};
        DWORD returned = 0;
        WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr,
                 nullptr);
    }
    set(IPPROTO_TCP, MaxRetransmitSeconds, 100);
}

Result SendAll(Handle h, const char* data, std::size_t size) {
    while (size > 0) {
        const int chunk = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
        const int n = send(Raw(h), data, chunk, 0);
        if (n == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error == WSAEINTR)
                continue;
            return {error};
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

bool Readable(Handle h) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Raw(h), &readable);
    timeval now{0, 0};
    return select(0, &readable, nullptr, nullptr, &now) == 1;
}

long Receive(Handle h, char* buffer, std::size_t size) {
    const int n = recv(Raw(h), buffer, static_cast<int>(size), 0);
    return n == SOCKET_ERROR ? -static_cast<long>(WSAGetLastError()) : n;
}

void Close(Handle h) {
    if (h != NoHandle)
        closesocket(Raw(h));
}

std::string Describe(int error) {
    switch (error) {
    case WSAECONNREFUSED:
        return "Connection refused.";
    case WSAECONNRESET:
        return "Connection reset by peer.";
    case WSAECONNABORTED:
        return "Software caused connection abort.";
    case WSAETIMEDOUT:
        return "Connection timed out.";
    case WSAEHOSTUNREACH:
        return "No route to host.";
    case WSAENETUNREACH:
        return "Network is unreachable.";
    case WSAESHUTDOWN:
        return "Cannot send after socket shutdown.";
    case WSAENOTCONN:
        return "Socket is not connected.";
    case WSAHOST_NOT_FOUND:
        return "Host not found.";
    case WSATRY_AGAIN:
        return "Non-authoritative host not found.";
    case WSANO_DATA:
        return "Valid name, no data record of requested type.";
    default:
        break;
    }
    return DescribeSystemError(static_cast<unsigned long>(error));
}

} // namespace Socket
