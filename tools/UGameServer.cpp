#include "UGameServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int ListenOn(const std::string& address, int port, int& boundPort) {
    const bool v6 = address.find(':') != std::string::npos;
    int s = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        throw std::runtime_error("socket: " + std::string(strerror(errno)));
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage ss{};
    socklen_t len;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<uint16_t>(port));
        if (inet_pton(AF_INET, address.c_str(), &a->sin_addr) != 1)
            throw std::runtime_error("bad address " + address);
        len = sizeof *a;
    }
    if (bind(s, reinterpret_cast<sockaddr*>(&ss), len) != 0 || listen(s, 8) != 0) {
        const std::string why = strerror(errno);
        close(s);
        throw std::runtime_error("listen on " + address + ":" + std::to_string(port) + ": " + why);
    }
    getsockname(s, reinterpret_cast<sockaddr*>(&ss), &len);
    boundPort = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                         : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    return s;
}

} // namespace

TGameServer::TGameServer(int port, const std::string& address) {
    std::signal(SIGPIPE, SIG_IGN);
    FListener = ListenOn(address, port, FPort);
    if (pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe");
    FThread = std::thread([this] { Run(); });
}

TGameServer::~TGameServer() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    Wake();
    FThread.join();
    if (FClient >= 0)
        close(FClient);
    close(FListener);
    close(FWake[0]);
    close(FWake[1]);
}

void TGameServer::Converse(GreetHandler greet, LineHandler onLine) {
    std::lock_guard lock(FMutex);
    FGreet = std::move(greet);
    FOnLine = std::move(onLine);
}

void TGameServer::Wake() {
    const char c = 1;
    (void)!write(FWake[1], &c, 1);
}

void TGameServer::Send(std::string_view bytes) {
    {
        std::lock_guard lock(FMutex);
        FOutgoing.append(bytes);
    }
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
    return FChanged.wait_for(lock, timeout, [&] { return FClient >= 0; });
}

bool TGameServer::WaitUntilSent(Duration timeout) const {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, timeout, [&] { return FClient >= 0 && FOutgoing.empty(); });
}

bool TGameServer::WaitForDisconnect(Duration timeout) const {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, timeout, [&] { return FConnections > 0 && FClient < 0; });
}

// Called with the mutex held.
void TGameServer::DropClient(bool reset) {
    if (FClient < 0)
        return;
    if (reset) {
        linger l{1, 0};
        setsockopt(FClient, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    close(FClient);
    FClient = -1;
    FOutgoing.clear();
    FLinePending.clear();
    FCloseWhenSent = false;
    FChanged.notify_all();
}

// Called with the mutex held.
void TGameServer::Flush() {
    while (FClient >= 0 && !FOutgoing.empty()) {
        ssize_t n = send(FClient, FOutgoing.data(), FOutgoing.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                DropClient(false);
            break;
        }
        FOutgoing.erase(0, static_cast<std::size_t>(n));
    }
    if (FOutgoing.empty())
        FChanged.notify_all();
    if (FClient >= 0 && FOutgoing.empty() && FCloseWhenSent)
        DropClient(false);
}

void TGameServer::Run() {
    for (;;) {
        pollfd p[3] = {{FWake[0], POLLIN, 0}, {FListener, POLLIN, 0}, {-1, 0, 0}};
        {
            std::lock_guard lock(FMutex);
            if (FStop)
                return;
            if (FClient >= 0)
                p[2] = {FClient, static_cast<short>(POLLIN | (FOutgoing.empty() ? 0 : POLLOUT)), 0};
            // Only one client at a time: new callers wait in the backlog.
            p[1].fd = FClient >= 0 ? -1 : FListener;
        }
        if (poll(p, 3, -1) < 0 && errno != EINTR)
            return;
        std::lock_guard lock(FMutex);
        if (p[0].revents & POLLIN) {
            char drain[64];
            while (read(FWake[0], drain, sizeof drain) > 0) {
            }
        }
        if (FStop)
            return;
        if (FResetNow) {
            FResetNow = false;
            DropClient(true);
        }
        if (FClient < 0 && (p[1].revents & POLLIN)) {
            FClient = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (FClient >= 0) {
                ++FConnections;
                if (FGreet)
                    FOutgoing += FGreet();
                FChanged.notify_all();
            }
        }
        if (FClient >= 0 && p[2].fd == FClient && (p[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[65536];
            ssize_t n = recv(FClient, buffer, sizeof buffer, 0);
            if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                DropClient(false);
                continue;
            }
            if (n > 0) {
                FReceived.append(buffer, static_cast<std::size_t>(n));
                FChanged.notify_all();
                if (FOnLine) {
                    FLinePending.append(buffer, static_cast<std::size_t>(n));
                    std::size_t end;
                    while (FClient >= 0 && (end = FLinePending.find('\n')) != std::string::npos) {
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
