#include "USocket.h"
#include "USystemText.h"

#include "EQueltError.h"

#include <memory>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace Socket {

const int NotConnected = WSAENOTCONN;

namespace {

using Clock = std::chrono::steady_clock;

struct AddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

SOCKET Raw(Handle h) {
    return static_cast<SOCKET>(h);
}

// Waits at most timeoutMs for h to become writable (connected) or to fail. Returns 0 when
// connected, a WSA error, or WSAETIMEDOUT.
int AwaitConnect(SOCKET s, int timeoutMs) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval wait{timeoutMs / 1000, timeoutMs % 1000 * 1000};
    const int n = select(0, nullptr, &writable, &failed, &wait);
    if (n == SOCKET_ERROR)
        return WSAGetLastError();
    if (n == 0)
        return WSAETIMEDOUT;
    int error = 0;
    int len = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0)
        return WSAGetLastError();
    return error;
}

// One non-blocking connect bounded by deadline. Returns 0, a WSA error, or WSAETIMEDOUT.
int ConnectOne(SOCKET s, const addrinfo& a, Clock::time_point deadline) {
    if (connect(s, a.ai_addr, static_cast<int>(a.ai_addrlen)) == 0)
        return 0;
    const int started = WSAGetLastError();
    if (started != WSAEWOULDBLOCK)
        return started;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return WSAETIMEDOUT;
    return AwaitConnect(s, static_cast<int>(left.count()));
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

Handle Connect(const std::string& host, int port, std::chrono::milliseconds timeout) {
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

    const auto deadline = Clock::now() + timeout;
    int lastError = WSAECONNREFUSED;
    for (const addrinfo* a = list.get(); a; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) {
            lastError = WSAGetLastError();
            continue;
        }
        SetBlocking(s, false);
        const int error = ConnectOne(s, *a, deadline);
        if (error == 0) {
            SetBlocking(s, true);
            BOOL one = TRUE;
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one),
                       sizeof one);
            return static_cast<Handle>(s);
        }
        closesocket(s);
        if (error == WSAETIMEDOUT)
            throw EQueltError("Connect timed out.");
        lastError = error;
    }
    throw ESocketError(lastError, Describe(lastError));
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

bool IsConnectionLost(int error) {
    return error == WSAECONNABORTED || error == WSAECONNRESET || error == WSAESHUTDOWN ||
           error == WSAENOTCONN || error == WSAENETRESET;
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
