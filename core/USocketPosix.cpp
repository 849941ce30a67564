#include "USocket.h"

#include "EQueltError.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Socket {

const int NotConnected = ENOTCONN;

namespace {

using Clock = std::chrono::steady_clock;

struct AddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

int PollOne(Handle h, short events, int timeoutMs, short& revents) {
    pollfd p{h, events, 0};
    int n;
    do {
        n = poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR && timeoutMs == 0);
    revents = p.revents;
    return n < 0 ? -errno : n;
}

// One non-blocking connect bounded by deadline. Returns 0, an errno, or ETIMEDOUT.
int ConnectOne(Handle h, const addrinfo& a, Clock::time_point deadline) {
    if (connect(h, a.ai_addr, a.ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return ETIMEDOUT;
        short revents = 0;
        int n = PollOne(h, POLLOUT, static_cast<int>(left.count()), revents);
        if (n == -EINTR)
            continue;
        if (n < 0)
            return -n;
        if (n == 0)
            return ETIMEDOUT;
        int error = 0;
        socklen_t len = sizeof error;
        if (getsockopt(h, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
            return errno;
        return error;
    }
}

std::string DescribeResolver(int code) {
    switch (code) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
    case EAI_FAIL:
        return "Host not found.";
    case EAI_AGAIN:
        return "Name server did not answer; try again later.";
    default:
        return std::string(gai_strerror(code)) + ".";
    }
}

} // namespace

void Startup() {
    // MSG_NOSIGNAL covers send(); this covers any other path that might write to a dead peer.
    std::signal(SIGPIPE, SIG_IGN);
}

Handle Connect(const std::string& host, int port, std::chrono::milliseconds timeout) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc == EAI_NONAME || rc == EAI_ADDRFAMILY) {
        // AI_ADDRCONFIG hides loopback-only setups (no configured address but lo): ask again.
        hints.ai_flags = 0;
        rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    }
    if (rc != 0)
        throw ESocketError(rc == EAI_SYSTEM ? errno : rc,
                           rc == EAI_SYSTEM ? Describe(errno) : DescribeResolver(rc));
    std::unique_ptr<addrinfo, AddrInfoFree> list(found);

    const auto deadline = Clock::now() + timeout;
    int lastError = ECONNREFUSED;
    for (const addrinfo* a = list.get(); a; a = a->ai_next) {
        Handle h =
            socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (h < 0) {
            lastError = errno;
            continue;
        }
        int error = ConnectOne(h, *a, deadline);
        if (error == 0) {
            int flags = fcntl(h, F_GETFL);
            fcntl(h, F_SETFL, flags & ~O_NONBLOCK);
            int one = 1;
            setsockopt(h, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return h;
        }
        close(h);
        if (error == ETIMEDOUT)
            throw EQueltError("Connect timed out.");
        lastError = error;
    }
    throw ESocketError(lastError, Describe(lastError));
}

Result SendAll(Handle h, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = send(h, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {errno};
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

bool Readable(Handle h) {
    short revents = 0;
    return PollOne(h, POLLIN, 0, revents) > 0 && revents != 0;
}

long Receive(Handle h, char* buffer, std::size_t size) {
    ssize_t n;
    do {
        n = recv(h, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -errno : static_cast<long>(n);
}

void Close(Handle h) {
    if (h != NoHandle)
        close(h);
}

bool IsConnectionLost(int error) {
    return error == ECONNABORTED || error == ECONNRESET || error == EPIPE || error == ESHUTDOWN ||
           error == ENOTCONN;
}

std::string Describe(int error) {
    switch (error) {
    case ECONNREFUSED:
        return "Connection refused.";
    case ECONNRESET:
        return "Connection reset by peer.";
    case ECONNABORTED:
        return "Software caused connection abort.";
    case ETIMEDOUT:
        return "Connection timed out.";
    case EHOSTUNREACH:
        return "No route to host.";
    case ENETUNREACH:
        return "Network is unreachable.";
    case EPIPE:
    case ESHUTDOWN:
        return "Cannot send after socket shutdown.";
    default: {
        std::string text = std::strerror(error);
        return text + ".";
    }
    }
}

} // namespace Socket
