// 10 MB sent at once, drained through the real main window tick after tick without waiting for
// the timer: every byte in order in the pane and the day file, at most 1024 bytes a tick, no
// tick that freezes the window, and the memory the pane keeps per byte of text.
#include "UMain.h"

#include "TTestSupport.h"
#include "UApplication.h"
#include "UGameServer.h"
#include "UMemo.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t FloodBytes = 10 * 1000 * 1000;

std::string Flood() {
    std::mt19937 random(4000);
    std::uniform_int_distribution<int> printable(32, 126);
    std::string flood;
    flood.reserve(FloodBytes + 80);
    while (flood.size() < FloodBytes) {
        for (int i = 0; i < 78; ++i)
            flood += char(printable(random));
        flood += "\r\n";
    }
    flood.resize(FloodBytes);
    return flood;
}

std::string WithoutLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

// The text of each stamped line, the stamps checked and dropped.
std::string Unstamped(std::string_view text, std::string_view lineBreak) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find(lineBreak, at);
        if (end == std::string_view::npos) {
            ADD_FAILURE() << "a line without its line break at " << at;
            break;
        }
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, 6) != "09:05 ") {
            ADD_FAILURE() << "a line without its stamp at " << at << ": " << line.substr(0, 20);
            break;
        }
        out += line.substr(6);
        at = end + lineBreak.size();
    }
    return out;
}

TEST(FloodTest, TenMegabytesAtOnceReachThePaneAndTheDayFileWholeATickAtATime) {
    TTempDir dir;
    TGameServer server;
    TTestTime time;
    TApplication app(QString::fromStdString(dir.Path().string() + "/quelt"));
    TfQuelt window(app, time, "127.0.0.1", server.Port());
    ASSERT_FALSE(window.Closed());
    ASSERT_TRUE(server.WaitForClient(5s));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const std::string flood = Flood();
    const std::string expected = WithoutLineBreaks(flood);
    server.Send(flood); // the server's copy of it is counted before, not after
    const long residentBefore = ResidentBytes();

    // The ticks run back to back. Once the server has handed everything to the connection,
    // loopback has it waiting for the client, so a run of ticks that find nothing means done.
    const TMemo& pane = *window.MemoOutput();
    int ticks = 0, ticksWithText = 0, idle = 0;
    auto worst = Clock::duration::zero();
    const auto giveUp = Clock::now() + 300s;
    qint64 shown = 0;
    while (idle < 20 && Clock::now() < giveUp) {
        const auto start = Clock::now();
        window.Timer1Timer();
        worst = std::max(worst, Clock::now() - start);
        ++ticks;
        if (pane.Length() != shown) {
            ++ticksWithText;
            shown = pane.Length();
            idle = 0;
        } else if (server.WaitUntilSent(0ms)) {
            ++idle;
        }
    }
    const long residentAfter = ResidentBytes();
    const auto worstMs = std::chrono::duration<double, std::milli>(worst).count();
    std::printf("%zu bytes in %d ticks (%d with text); worst tick %.1f ms; resident %+.2f bytes "
                "per byte of text shown\n",
                flood.size(), ticks, ticksWithText, worstMs,
                double(residentAfter - residentBefore) / double(shown));

    const QByteArray paneText = pane.Text().toLatin1();
    EXPECT_EQ(Unstamped(std::string_view(paneText.data(), std::size_t(paneText.size())), "\n"),
              expected);
    EXPECT_EQ(Unstamped(ReadFile(dir.Path() / "quelt240615.log"), "\r\n"), expected);
    // No tick takes more than the 1024 bytes it may.
    EXPECT_GE(ticksWithText, int(flood.size() / 1024));
    // A tick that took a second would be a window frozen for ten ticks' worth of lines.
    EXPECT_LT(worstMs, 1000.0);
#if !defined(__SANITIZE_ADDRESS__)
    // The pane keeps its text at about a byte a byte (the sanitizer's shadow memory and its
    // quarantine of freed blocks are not the program's).
    EXPECT_LT(double(residentAfter - residentBefore), 1.5 * double(shown));
#endif
}

} // namespace
