// The Windows program's hot paths beside the bare system calls they wrap, and the output pane's
// append with many lines kept. A plain timing loop (Google Benchmark is not built for Windows
// here): each figure is the median of five runs of at least 200 ms.
// Usage: quelt_win32_bench [--lines N]   (the largest pane; 1,000,000 by default)

#include "BenchDoubles.h"
#include "UGameServer.h"
#include "ULog.h"
#include "UServerSession.h"
#include "UWin32Memo.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double NanosPerCall(const std::function<void()>& call) {
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        long calls = 0;
        const auto start = Clock::now();
        auto now = start;
        while (now - start < std::chrono::milliseconds(200)) {
            for (int i = 0; i < 16; ++i)
                call();
            calls += 16;
            now = Clock::now();
        }
        runs.push_back(std::chrono::duration<double, std::nano>(now - start).count() / calls);
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
}

struct TFigure {
    std::string Name;
    double Nanos;
};

void Print(const TFigure& f) {
    std::printf("%-44s %12.1f us\n", f.Name.c_str(), f.Nanos / 1000);
}

bool Ratio(const TFigure& a, const TFigure& b, double target) {
    const double ratio = a.Nanos / b.Nanos;
    std::printf("%-60s %6.2fx %5.1fx %s\n", (a.Name + " / " + b.Name).c_str(), ratio, target,
                ratio <= target ? "ok" : "OVER");
    return ratio <= target;
}

double ResidentMB() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return double(counters.WorkingSetSize) / 1e6;
}

// The window's memo, at the window's size, shown, in the design's font.
struct TShownMemo {
    HWND Frame = CreateWindowExA(0, "STATIC", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 870,
                                 640, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    TWin32Memo Memo{Frame, GetModuleHandleA(nullptr)};
    TShownMemo() {
        MoveWindow(Memo.Handle(), 0, 0, 860, 580, TRUE);
        Memo.SetFont(CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                                 "Courier New"));
    }
    ~TShownMemo() { DestroyWindow(Frame); }
};

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// A tick's appends with lines already kept (a full tick of 1024 bytes: 13 lines of 78), and
// the repaint they cause, once the messages waiting ran.
TFigure PaneAppend(long lines) {
    TShownMemo shown;
    const std::string line = "12:00 " + std::string(72, 'm');
    for (long i = 0; i < lines; ++i)
        shown.Memo.AppendLine(line);
    Pump();
    const double nanos = NanosPerCall([&] {
        for (int i = 0; i < 13; ++i)
            shown.Memo.AppendLine(line);
        Pump();
    });
    return {"pane tick of 13 lines and its repaint, " + std::to_string(lines) + " lines kept",
            nanos};
}

} // namespace

int main(int argc, char** argv) {
    long most = 1000000;
    if (argc == 3 && std::strcmp(argv[1], "--lines") == 0)
        most = std::atol(argv[2]);
    const auto dir = std::filesystem::temp_directory_path() / "quelt-win32-bench";
    std::filesystem::create_directories(dir);
    const std::string chunk = Chunk();
    bool ok = true;

    // The day log's write of a chunk beside a bare open-append-close of the same bytes.
    TFixedTime time;
    TLog log((dir / "quelt").string(), time);
    TDiscardPane discard;
    const TFigure write{"log write of 1024 bytes",
                        NanosPerCall([&] { log.Write(chunk, &discard); })};
    const std::string bare = (dir / "bare.log").string();
    const TFigure append{"bare CreateFile, WriteFile, CloseHandle", NanosPerCall([&] {
                             HANDLE h = CreateFileA(bare.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                                    nullptr, OPEN_ALWAYS, 0, nullptr);
                             DWORD written = 0;
                             WriteFile(h, chunk.data(), DWORD(chunk.size()), &written, nullptr);
                             CloseHandle(h);
                         })};

    // An idle poll tick beside a bare zero-timeout select on the same kind of socket.
    TGameServer server;
    TTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    TIdleHost host;
    TServerSession session(host, host, client, time, dir.string() + "\\");
    session.Start(client.TryConnect(TServerSession::ConnectTimeout));
    const TFigure tick{"idle poll tick", NanosPerCall([&] { session.Poll(); })};
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(u_short(server.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const TFigure select0{"bare zero-timeout select", NanosPerCall([&] {
                              fd_set readable;
                              FD_ZERO(&readable);
                              FD_SET(s, &readable);
                              timeval now{0, 0};
                              select(0, &readable, nullptr, nullptr, &now);
                          })};
    closesocket(s);

    std::vector<TFigure> panes;
    for (long lines : {0L, most / 10, most})
        panes.push_back(PaneAppend(lines));

    for (const TFigure& f : {write, append, tick, select0})
        Print(f);
    for (const TFigure& f : panes)
        Print(f);
    std::printf("\n%-60s %7s %6s\n", "ratio", "measured", "target");
    ok &= Ratio(write, append, 2.0);
    ok &= Ratio(tick, select0, 3.0);
    ok &= Ratio(panes.back(), panes.front(), 1.5);

    // What the pane costs per byte of text it keeps.
    {
        TShownMemo shown;
        Pump();
        const double before = ResidentMB();
        const std::string line = "12:00 " + std::string(72, 'm');
        const long lines = 50000000 / long(line.size() + 2);
        for (long i = 0; i < lines; ++i)
            shown.Memo.AppendLine(line);
        Pump();
        const double after = ResidentMB();
        const double size = double(shown.Memo.Lines().Size());
        std::printf("\npane (memo) %.0f MB of text in %ld lines: resident %.0f MB -> %.0f MB: "
                    "%.2f bytes per byte of text (target at most 1.5)\n",
                    size / 1e6, lines, before, after, (after - before) * 1e6 / size);
        ok &= (after - before) * 1e6 / size <= 1.5;
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
