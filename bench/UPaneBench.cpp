// The output pane: the cost of one append as the pane fills, and the memory a full pane takes.

#include "BenchRatios.h"
#include "UApplication.h"
#include "UGameServer.h"
#include "ULog.h"
#include "UMain.h"
#include "UMemoPane.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string Line = std::string(74, 'w'); // with the stamp: an 80-character line

class TFixedTime : public ITimeSource {
public:
    TLocalTime Now() override { return {2024, 6, 15, 12, 0}; }
    std::optional<std::string> TimeSeparator() override { return ":"; }
};

struct TProgram {
    TGameServer Server;
    std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("quelt-pane-bench-" + std::to_string(getpid()));
    TApplication App{QString::fromStdString((Dir / "quelt").string())};
    TFixedTime Time;
    TfQuelt Window{App, Time, "127.0.0.1", Server.Port()};
    TProgram() {
        std::filesystem::create_directories(Dir);
        Window.Timer1().stop();
        Window.show();
        QApplication::processEvents();
    }
    ~TProgram() {
        Window.TCPClient().Disconnect();
        std::filesystem::remove_all(Dir);
    }
};

long ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value * 1024;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

void BM_PaneAppend(benchmark::State& state) {
    TProgram program;
    const long lines = state.range(0);
    if (lines > 0) {
        QString text;
        text.reserve(lines * 82);
        const QString line = QStringLiteral("12:00 ") + QString::fromLatin1(Line.c_str()) + '\n';
        for (long i = 0; i < lines; ++i)
            text += line;
        program.Window.MemoOutput()->setPlainText(text);
        QApplication::processEvents();
    }
    TMemoPane pane(*program.Window.MemoOutput());
    const std::string stamped = "12:00 " + Line;
    for (auto _ : state) {
        pane.AppendLine(stamped);
        QApplication::processEvents(); // layout and paint are part of showing a line
    }
}
BENCHMARK(BM_PaneAppend)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Not a timing: gives the pane 50 MB of text through the log, as received chunks would, and
// reports the resident memory it added per byte of text.
void ReportPaneMemory() {
    TProgram program;
    TLog log((program.Dir / "quelt").string(), program.Time);
    TMemoPane pane(*program.Window.MemoOutput());
    std::string chunk;
    while (chunk.size() + Line.size() + 2 <= 1024)
        chunk += Line + "\r\n";
    const long target = 50L * 1000 * 1000;
    const long before = ResidentBytes();
    long text = 0;
    long calls = 0;
    while (text < target) {
        log.Write(chunk, &pane);
        text += static_cast<long>(chunk.size() / (Line.size() + 2) * (Line.size() + 6));
        if (++calls % 1000 == 0) {
            QApplication::processEvents();
            std::filesystem::remove(log.FileName(program.Time.Now()));
        }
    }
    QApplication::processEvents();
    const long after = ResidentBytes();
    std::printf("\npane memory: %ld MB of text in %d lines; resident %ld MB -> %ld MB: "
                "%.2f bytes of memory per byte of text (target at most 3)\n",
                text / 1000000, program.Window.MemoOutput()->document()->blockCount() - 1,
                before >> 20, after >> 20, double(after - before) / double(text));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rc = RunWithRatios(argc, argv,
                                 {{"BM_PaneAppend/1000000", "BM_PaneAppend/0", 2.0},
                                  {"BM_PaneAppend/100000", "BM_PaneAppend/0", 2.0}});
    ReportPaneMemory();
    return rc;
}
