// Long runs of the session core: descriptors and memory must stay flat.

#include "ULog.h"
#include "UServerSession.h"

#include "TTestSupport.h"
#include "UGameServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace std::chrono_literals;

int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// AddressSanitizer holds freed memory in quarantine, so resident memory grows under it by
// design; its leak check at exit speaks for memory there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoryIsMeasurable = false;
#else
constexpr bool MemoryIsMeasurable = true;
#endif

class TDiscardPane : public IOutputPane {
public:
    long Lines = 0;
    void AppendLine(std::string_view, std::string_view) override { ++Lines; }
};

class TQuietHost : public ISessionWindow, public ISessionLoop {
public:
    TDiscardPane Pane;
    IOutputPane& OutputPane() override { return Pane; }
    bool WindowVisible() override { return false; }
    void SetInputMasked(bool) override {}
    void FocusInput() override {}
    void CloseWindow() override {}
    void ProcessPendingEvents() override {}
    void SetTimerEnabled(bool) override {}
    void Sleep(int) override {}
};

TEST(SoakTest, ThousandsOfLogWritesLeaveDescriptorsAndMemoryFlat) {
    TTempDir dir;
    TTestTime time;
    TLog log(dir.Prefix() + "quelt", time);
    TDiscardPane pane;
    std::string chunk;
    while (chunk.size() < 1024)
        chunk += std::string(78, 'x') + "\r\n";
    chunk.resize(1024);
    for (int i = 0; i < 200; ++i) // warm up the allocator and the file system's caches
        log.Write(chunk, &pane);
    const int descriptors = OpenDescriptors();
    const long memory = ResidentKiB();
    for (int i = 0; i < 5000; ++i)
        log.Write(chunk, &pane);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    if (MemoryIsMeasurable) {
        EXPECT_LT(ResidentKiB() - memory, 512);
    }
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "quelt240615.log"),
              5200u * (1024u - 12u * 2u + 13u * 8u)); // 13 lines a chunk, 12 of them whole
}

TEST(SoakTest, HundredsOfSessionsLeaveDescriptorsAndMemoryFlat) {
    TTempDir dir;
    TTestTime time;
    TGameServer server;
    TQuietHost host;
    auto cycle = [&] {
        TTCPClient client;
        client.Host = "127.0.0.1";
        client.Port = server.Port();
        TServerSession session(host, host, client, time, dir.Prefix());
        session.Start(client.TryConnect(TServerSession::ConnectTimeout));
        ASSERT_TRUE(server.WaitForClient(5s));
        server.Send("hello\r\n");
        ASSERT_TRUE(server.WaitUntilSent(5s));
        ASSERT_TRUE(Eventually([&] { return client.Readable(); }, [] {}));
        session.Poll();
        ASSERT_TRUE(session.SubmitLine("look").WentOut);
        session.Farewell();
        ASSERT_TRUE(server.WaitForDisconnect(5s));
    };
    for (int i = 0; i < 20; ++i)
        cycle();
    const int descriptors = OpenDescriptors();
    const long memory = ResidentKiB();
    for (int i = 0; i < 300; ++i)
        cycle();
    EXPECT_EQ(OpenDescriptors(), descriptors);
    if (MemoryIsMeasurable) {
        EXPECT_LT(ResidentKiB() - memory, 512);
    }
    EXPECT_EQ(server.Connections(), 320);
    EXPECT_EQ(host.Pane.Lines, 320);
}

} // namespace
