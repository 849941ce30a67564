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
const int Refused = ECONNREFUSED;
const int TimedOut = ETIMEDOUT;
const int Aborted = ECONNABORTED;
const int Reset = ECONNRESET;
const int ShutDown = ESHUTDOWN;
const int BrokenPipe = EPIPE;
const int NetworkReset = ENETRESET;
const int HostUnreachable = EHOSTUNREACH;
const int NetworkUnreachable = ENETUNREACH;

namespace {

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

std::vector<Address> Resolve(const std::string& host, int port) {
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
    return AddressesOf(list.get());
}

Handle StartConnect(const Address& address, int& error) {
    const Handle h =
        socket(address.Family, address.Type | SOCK_NONBLOCK | SOCK_CLOEXEC, address.Protocol);
    if (h < 0) {
        error = errno;
        return NoHandle;
    }
    if (connect(h, reinterpret_cast<const sockaddr*>(address.Bytes),
                static_cast<socklen_t>(address.Length)) == 0 ||
        errno == EINPROGRESS) {
        error = 0;
        return h;
    }
    error = errno;
    close(h);
    return NoHandle;
}

std::vector<Answer> AwaitConnects(const std::vector<Handle>& started, int timeoutMs) {
    std::vector<pollfd> polled;
    for (Handle h : started)
        polled.push_back({h, POLLOUT, 0});
    std::vector<Answer> answers;
    if (poll(polled.data(), polled.size(), timeoutMs) <= 0)
        return answers; // a signal or no answer yet: the caller waits again
    for (std::size_t i = 0; i < polled.size(); ++i) {
        if (polled[i].revents == 0)
            continue;
        int error = 0;
        socklen_t len = sizeof error;
        if (getsockopt(polled[i].fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
            error = errno;
        answers.push_back({i, error});
    }
    return answers;
}

// A home router forgets a connection after one to a few minutes of silence, and a dead link
// says nothing: probing after 45 s of silence keeps the router's mapping, and six unanswered
// probes 10 s apart (or data unacknowledged for 100 s) report the link gone within two
// minutes, as the receive's "Connection timed out.".
void Settle(Handle h) {
    const int flags = fcntl(h, F_GETFL);
    fcntl(h, F_SETFL, flags & ~O_NONBLOCK);
    const int one = 1, idle = 45, interval = 10, probes = 6;
    const unsigned unacknowledgedMs = 100000;
    setsockopt(h, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(h, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    setsockopt(h, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(h, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(h, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    setsockopt(h, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledgedMs, sizeof unacknowledgedMs);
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
