// The output pane beside the widget Quelt used before it (a QPlainTextEdit), in the same run:
// one append as the pane fills, a tick's worth of lines per repaint, a full repaint and a page
// scroll with a million lines kept (beside a screenful: 100 lines), and the memory 50 MB of text
// takes.
//
// Runs on the platform QT_QPA_PLATFORM names (offscreen when unset): bench/pane_figures.sh runs
// it offscreen and on a private X server.

#include "BenchDoubles.h"
#include "BenchRatios.h"
#include "TTestSupport.h"
#include "UMemo.h"
#include "UMemoPane.h"
#include "UTimeSource.h"

#include "ULog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const std::string Stamp = "12:00 ";
const std::string Text(74, 'w');
const std::string Stamped = Stamp + Text; // an 80-character line
constexpr int LinesPerTick = 12;          // 1024 bytes of 80-character lines, breaks included

// Shows the window and waits until the display exposes it: before that, nothing is painted.
void ShowExposed(QWidget& window) {
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
           waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

QFont DesignFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setPixelSize(15);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// The pane as the window has it: in a window of the designed size, shown.
struct TMemoKind {
    QWidget Window;
    TMemo* Memo = new TMemo(&Window);
    TMemoPane Pane{*Memo};
    TMemoKind() {
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 24);
        layout->addWidget(Memo);
        Memo->setFont(DesignFont());
        Memo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        Window.resize(860, 580);
        ShowExposed(Window);
    }
    void Fill(long lines) {
        for (long i = 0; i < lines; ++i)
            Memo->AppendLine(Stamped);
        QApplication::processEvents();
    }
    QWidget& Widget() { return *Memo; }
    void PageScroll(int direction) { Memo->ScrollRows(direction * 30); }
    long Lines() const { return long(Memo->Lines().LineCount()); }
};

// The widget the pane was before, set up and appended to as it was.
class TPlainTextPane : public IOutputPane {
public:
    explicit TPlainTextPane(QPlainTextEdit& memo) : FMemo(memo) {}
    void AppendLine(std::string_view stamp, std::string_view text) override {
        QTextCursor cursor(FMemo.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString::fromLatin1(stamp.data(), qsizetype(stamp.size())) +
                          QString::fromLatin1(text.data(), qsizetype(text.size())));
        cursor.insertBlock();
        FMemo.setTextCursor(cursor);
        FMemo.ensureCursorVisible();
    }

private:
    QPlainTextEdit& FMemo;
};

struct TPlainKind {
    QWidget Window;
    QPlainTextEdit* Memo = new QPlainTextEdit(&Window);
    TPlainTextPane Pane{*Memo};
    TPlainKind() {
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 24);
        layout->addWidget(Memo);
        Memo->setFont(DesignFont());
        Memo->setReadOnly(true);
        Memo->setUndoRedoEnabled(false);
        Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        Window.resize(860, 580);
        ShowExposed(Window);
    }
    void Fill(long lines) {
        if (lines == 0)
            return;
        QString text;
        text.reserve(lines * 81);
        const QString line = QString::fromLatin1(Stamped.c_str()) + '\n';
        for (long i = 0; i < lines; ++i)
            text += line;
        Memo->setPlainText(text);
        QApplication::processEvents();
    }
    QWidget& Widget() { return *Memo->viewport(); }
    void PageScroll(int direction) {
        QScrollBar* bar = Memo->verticalScrollBar();
        bar->setValue(bar->value() + direction * bar->pageStep());
    }
    long Lines() const { return Memo->document()->blockCount() - 1; }
};

template <class Kind> void BM_Append(benchmark::State& state) {
    Kind kind;
    kind.Fill(state.range(0));
    for (auto _ : state) {
        kind.Pane.AppendLine(Stamp, Text);
        QApplication::processEvents(); // layout and paint are part of showing a line
    }
}

template <class Kind> void BM_Tick(benchmark::State& state) {
    Kind kind;
    kind.Fill(1000);
    for (auto _ : state) {
        for (int i = 0; i < LinesPerTick; ++i)
            kind.Pane.AppendLine(Stamp, Text);
        QApplication::processEvents(); // the one repaint after the tick
    }
    const double bytes = double(state.iterations()) * LinesPerTick * (Stamped.size() + 1);
    state.counters["cpu_s_per_MB"] =
        benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Kind> void BM_Repaint(benchmark::State& state) {
    Kind kind;
    kind.Fill(state.range(0));
    for (auto _ : state)
        kind.Widget().repaint();
}

template <class Kind> void BM_PageScroll(benchmark::State& state) {
    Kind kind;
    kind.Fill(state.range(0));
    int direction = -1;
    for (auto _ : state) {
        kind.PageScroll(direction);
        direction = -direction;
        kind.Widget().repaint();
    }
}

BENCHMARK(BM_Append<TMemoKind>)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Append<TPlainKind>)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick<TMemoKind>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick<TPlainKind>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint<TMemoKind>)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint<TPlainKind>)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageScroll<TMemoKind>)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageScroll<TPlainKind>)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Not a timing: gives a pane 50 MB of text through the log, as received chunks would, and
// prints the resident memory it added per byte of text. Runs in a process of its own, so that
// one pane's freed memory does not flatter the other's.
template <class Kind> int ReportPaneMemory(const char* name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("quelt-pane-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    TFixedTime time;
    Kind kind;
    TLog log((dir / "quelt").string(), time);
    const std::string line(74, 'w');
    std::string chunk;
    while (chunk.size() + line.size() + 2 <= 1024)
        chunk += line + "\r\n";
    const long target = 50L * 1000 * 1000;
    const long before = ResidentBytes();
    long text = 0;
    long calls = 0;
    while (text < target) {
        log.Write(chunk, &kind.Pane);
        text += static_cast<long>(chunk.size() / (line.size() + 2) * (line.size() + 6));
        if (++calls % 1000 == 0) {
            QApplication::processEvents();
            std::filesystem::remove(log.FileName(time.Now()));
        }
    }
    QApplication::processEvents();
    const long after = ResidentBytes();
    std::printf("%-16s %ld MB of text in %ld lines: resident %ld MB -> %ld MB: %.2f bytes per "
                "byte of text\n",
                name, text / 1000000, kind.Lines(), before >> 20, after >> 20,
                double(after - before) / double(text));
    std::filesystem::remove_all(dir);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--memory=memo") == 0)
        return ReportPaneMemory<TMemoKind>("pane (TMemo)");
    if (argc == 2 && std::strcmp(argv[1], "--memory=plain") == 0)
        return ReportPaneMemory<TPlainKind>("QPlainTextEdit");
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    bool filtered = false;
    for (int i = 1; i < argc; ++i)
        filtered = filtered || std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
    const int rc =
        RunWithRatios(argc, argv,
                      {{"BM_Append<TMemoKind>/1000000", "BM_Append<TMemoKind>/0", 1.5},
                       {"BM_Append<TPlainKind>/1000000", "BM_Append<TPlainKind>/0", 1.5},
                       {"BM_Repaint<TMemoKind>/1000000", "BM_Repaint<TMemoKind>/100", 1.5},
                       {"BM_Repaint<TPlainKind>/1000000", "BM_Repaint<TPlainKind>/100", 1.5},
                       {"BM_PageScroll<TMemoKind>/1000000", "BM_PageScroll<TMemoKind>/100", 1.5},
                       {"BM_PageScroll<TPlainKind>/1000000", "BM_PageScroll<TPlainKind>/100", 1.5},
                       {"BM_Tick<TMemoKind>", "BM_Tick<TPlainKind>", 1.0}});
    if (filtered)
        return rc; // a chosen few benchmarks: no memory report
    std::printf("\nmemory after 50 MB of 80-character lines (target at most 1.5 for the pane):\n");
    std::fflush(stdout);
    for (const char* kind : {"--memory=memo", "--memory=plain"}) {
        const std::string command =
            "'" + QCoreApplication::applicationFilePath().toStdString() + "' " + kind;
        if (std::system(command.c_str()) != 0)
            std::printf("%s failed\n", kind);
    }
    return rc;
}
