// The session core's hot paths beside the bare system calls they wrap.

#include "BenchDoubles.h"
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

// Makes one directory on the first call and returns the same path afterwards, so the benchmarks
// and the clean-up in main agree on it.
std::filesystem::path BenchDir() {
    static const std::filesystem::path dir = [] {
        // mkdtemp replaces the X's in place, so the pattern must be a writable string; it holds
        // the real name afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quelt-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// Keeps the files from growing without bound over a long run.
void Rotate(const std::filesystem::path& file, long& calls) {
    // At 1024 bytes a call, the bare file reaches 20,480,000 bytes before it is removed; the next
    // append creates it again.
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

// Opens, appends and closes on each pass, with the same chunk and rotation as BM_LogWrite, so
// those costs fall on both sides of the ratio.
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

void BM_IdleTick(benchmark::State& state) {
    TGameServer server;
    TTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    TIdleHost host;
    TFixedTime time;
    TServerSession session(host, host, client, time, BenchDir().string() + "/");
    // The connection is made before the loop, so only Poll is timed.
    session.Start(client.TryConnect(TServerSession::ConnectTimeout));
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
        // With a timeout of 0 poll returns at once; DoNotOptimize keeps the compiler from
        // discarding its unused result.
        pollfd p{fd, POLLIN, 0};
        benchmark::DoNotOptimize(poll(&p, 1, 0));
    }
    close(fd);
}
BENCHMARK(BM_BarePoll);

} // namespace

int main(int argc, char** argv) {
    // These names must match the registered ones exactly, or the pair gets no row.
    const int rc = RunWithRatios(
        argc, argv, {{"BM_LogWrite", "BM_BareAppend", 2.0}, {"BM_IdleTick", "BM_BarePoll", 3.0}});
    // Has to follow the last benchmark; if a filter left the directory unused, this call creates
    // it and then removes it.
    std::filesystem::remove_all(BenchDir());
    return rc;
}
