// The session core's hot paths beside the bare system calls they wrap.

#include "BenchRatios.h"
#include "UGameServer.h"
#include "ULog.h"
#include "UServerSession.h"

#include <arpa/inet.h>
#include <cstdio>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::filesystem::path BenchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quelt-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// 1024 bytes of 80-character lines, as a busy server sends them.
std::string Chunk() {
    std::string chunk;
    while (chunk.size() < 1024)
        chunk += std::string(78, 'm') + "\r\n";
    chunk.resize(1024);
    return chunk;
}

class TFixedTime : public ITimeSource {
public:
    TLocalTime Now() override { return {2024, 6, 15, 12, 0}; }
    std::optional<std::string> TimeSeparator() override { return ":"; }
};

class TDiscardPane : public IOutputPane {
public:
    void AppendLine(std::string_view line) override { benchmark::DoNotOptimize(line.data()); }
};

// Keeps the files from growing without bound over a long run.
void Rotate(const std::filesystem::path& file, long& calls) {
    if (++calls % 20000 == 0)
        std::filesystem::remove(file);
}

void BM_LogWrite(benchmark::State& state) {
    TSystemTimeSource time;
    TLog log((BenchDir() / "quelt").string(), time);
    TDiscardPane pane;
    const std::string chunk = Chunk();
    const TLocalTime today = time.Now();
    long calls = 0;
    for (auto _ : state) {
        log.Write(chunk, &pane);
        Rotate(log.FileName(today), calls);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(chunk.size()));
}
BENCHMARK(BM_LogWrite);

void BM_BareAppend(benchmark::State& state) {
    const std::string chunk = Chunk();
    const auto file = BenchDir() / "bare.log";
    long calls = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(file.c_str(), "ab");
        std::fwrite(chunk.data(), 1, chunk.size(), f);
        std::fclose(f);
        Rotate(file, calls);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(chunk.size()));
}
BENCHMARK(BM_BareAppend);

class TIdleHost : public ISessionHost {
public:
    TDiscardPane Pane;
    IOutputPane& OutputPane() override { return Pane; }
    bool WindowVisible() override { return true; }
    void SetInputMasked(bool) override {}
    void FocusInput() override {}
    void CloseWindow() override {}
    void ProcessPendingEvents() override {}
    void SetTimerEnabled(bool) override {}
    std::string ExecutableDirectory() override { return BenchDir().string() + "/"; }
    void Sleep(int) override {}
};

void BM_IdleTick(benchmark::State& state) {
    TGameServer server;
    TTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    TIdleHost host;
    TFixedTime time;
    TServerSession session(host, client, time);
    session.Start();
    for (auto _ : state)
        session.Poll();
}
BENCHMARK(BM_IdleTick);

// A zero-timeout poll() of one connected TCP socket with nothing to read.
void BM_BarePoll(benchmark::State& state) {
    TGameServer server;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("connect");
    for (auto _ : state) {
        pollfd p{fd, POLLIN, 0};
        benchmark::DoNotOptimize(poll(&p, 1, 0));
    }
    close(fd);
}
BENCHMARK(BM_BarePoll);

} // namespace

int main(int argc, char** argv) {
    const int rc = RunWithRatios(
        argc, argv, {{"BM_LogWrite", "BM_BareAppend", 2.0}, {"BM_IdleTick", "BM_BarePoll", 3.0}});
    std::filesystem::remove_all(BenchDir());
    return rc;
}
