/*
 * Puts one set of socket calls over Winsock and POSIX, and adds a wake pair whose read end can sit
 * in a poll beside the sockets. Sockets from Listen and Accept are non-blocking, so a failed call
 * has to be sorted with LastError and Transient into "try again later" and a real error. Failures
 * to set up a listener or a wake pair are thrown as runtime_error.
 */
#include "UFixtureNet.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#ifndef _WIN32
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace FixtureNet {
namespace {

std::string ErrorText(int error) {
#ifdef _WIN32
    return "Winsock error " + std::to_string(error);
#else
    return std::strerror(error);
#endif
}

void SetNonBlocking(Sock s) {
#ifdef _WIN32
    u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
#else
    fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
    fcntl(s, F_SETFD, FD_CLOEXEC);
#endif
}

} // namespace

void Startup() {
    // The static's initializer runs once, even with several threads calling. On POSIX it ignores
    // SIGPIPE, so writing to a closed peer returns an error instead of ending the process.
    static const bool started = [] {
#ifdef _WIN32
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
#else
        std::signal(SIGPIPE, SIG_IGN);
        return true;
#endif
    }();
    (void)started;
}

int LastError() {
#ifdef _WIN32
    return WSAGetLastError();
#else
    return errno;
#endif
}

bool Transient(int error) {
#ifdef _WIN32
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
#else
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
#endif
}

// Port 0 lets the system choose; boundPort receives the port really in use either way. The caller
// owns the returned socket.
Sock Listen(const std::string& address, int port, int& boundPort) {
    Startup();
    const bool v6 = address.find(':') != std::string::npos;
    Sock s = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (s == NoSock)
        throw std::runtime_error("socket: " + ErrorText(LastError()));
    SetNonBlocking(s);
#ifndef _WIN32
    // (On Windows the same option would let a second server steal the port.)
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
#endif
    sockaddr_storage ss{};
    socklen_t len;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<std::uint16_t>(port));
        if (inet_pton(AF_INET, address.c_str(), &a->sin_addr) != 1) {
            CloseSock(s);
            throw std::runtime_error("bad address " + address);
        }
        len = sizeof *a;
    }
    if (bind(s, reinterpret_cast<sockaddr*>(&ss), len) != 0 || listen(s, 8) != 0) {
        // The error is read first, because closing the socket may overwrite it.
        const std::string why = ErrorText(LastError());
        CloseSock(s);
        throw std::runtime_error("listen on " + address + ":" + std::to_string(port) + ": " + why);
    }
    getsockname(s, reinterpret_cast<sockaddr*>(&ss), &len);
    boundPort = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                         : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    return s;
}

Sock Accept(Sock listener) {
    Sock s = accept(listener, nullptr, nullptr);
    if (s != NoSock)
        SetNonBlocking(s);
    return s;
}

void CloseSock(Sock s) {
    if (s == NoSock)
        return;
#ifdef _WIN32
    closesocket(s);
#else
    close(s);
#endif
}

void ResetSock(Sock s) {
    // Lingering for zero seconds makes the close drop unsent data and reset the connection, where
    // a plain CloseSock ends it in the normal way.
    linger l{1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
    CloseSock(s);
}

long Send(Sock s, const char* data, std::size_t size) {
#ifdef _WIN32
    return send(s, data, static_cast<int>(size), 0);
#else
    return send(s, data, size, MSG_NOSIGNAL);
#endif
}

long Receive(Sock s, char* buffer, std::size_t size) {
#ifdef _WIN32
    return recv(s, buffer, static_cast<int>(size), 0);
#else
    return recv(s, buffer, size, 0);
#endif
}

int Poll(pollfd* entries, unsigned count, int timeoutMs) {
#ifdef _WIN32
    return WSAPoll(entries, count, timeoutMs);
#else
    return poll(entries, count, timeoutMs);
#endif
}

#ifdef _WIN32
// Winsock polls only sockets: the pair is a loopback connection.
TWakePair::TWakePair() {
    int port = 0;
    Sock listener = Listen("127.0.0.1", 0, port);
    FWrite = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    // The listener's backlog completes this connection before Accept is called, so one thread can
    // play both ends.
    connect(FWrite, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The listener does not block, so Accept could come too early without this wait of at most
    // five seconds.
    pollfd p{listener, POLLIN, 0};
    Poll(&p, 1, 5000);
    FRead = Accept(listener);
    CloseSock(listener);
    if (FWrite == NoSock || FRead == NoSock)
        throw std::runtime_error("wake pair: " + ErrorText(LastError()));
}
#else
TWakePair::TWakePair() {
    int ends[2];
    // Both ends must be non-blocking: Signal then cannot stall on a full pipe, and Drain can stop
    // at an empty one.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe: " + ErrorText(errno));
    FRead = ends[0];
    FWrite = ends[1];
}
#endif

TWakePair::~TWakePair() {
    CloseSock(FRead);
    CloseSock(FWrite);
}

// Only the byte's arrival matters, not its value. If a full pipe refuses it, the bytes already
// waiting keep FRead readable.
void TWakePair::Signal() {
    const char c = 1;
#ifdef _WIN32
    send(FWrite, &c, 1, 0);
#else
    (void)!write(FWrite, &c, 1);
#endif
}

// Empties the read end, so many signals cost one wake-up; 100 waiting bytes in a pipe go as 64,
// then 36, and the next read fails and ends the loop. Without this, a poll on FRead would keep
// returning at once.
void TWakePair::Drain() {
    char drain[64];
#ifdef _WIN32
    while (recv(FRead, drain, sizeof drain, 0) > 0) {
    }
#else
    while (read(FRead, drain, sizeof drain) > 0) {
    }
#endif
}

} // namespace FixtureNet
