#include "UTCPClient.h"

#include "EQueltError.h"
#include "TTestSupport.h"
#include "UGameServer.h"
#include "USocket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;

// Connects a client to a fresh fixture server.
class TCPClientTest : public ::testing::Test {
protected:
    TGameServer Server;
    TTCPClient Client;

    void SetUp() override {
        Client.Host = "127.0.0.1";
        Client.Port = Server.Port();
        Client.Connect(5000ms);
        ASSERT_TRUE(Server.WaitForClient(5s));
    }

    // Waits for the socket to become readable, without receiving.
    bool WaitReadable() {
        for (int i = 0; i < 5000 && !Client.Readable(); ++i)
            std::this_thread::sleep_for(1ms);
        return Client.Readable();
    }
};

int FreePort() {
    TGameServer probe;
    return probe.Port();
}

TEST_F(TCPClientTest, WriteLnSendsTextAndCrLfExactly) {
    EXPECT_TRUE(Client.Connected());
    Client.WriteLn("say \x80\xff hi");
    Client.WriteLn("");
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r.size() >= 13; }, 5s));
    EXPECT_EQ(Server.Received(), "say \x80\xff hi\r\n\r\n");
}

TEST_F(TCPClientTest, ReadableOnlyWhenSomethingWaitsAndReceiveTakesAtMostTheBuffer) {
    EXPECT_FALSE(Client.Readable());
    Server.Send(std::string(1500, 'x'));
    ASSERT_TRUE(Server.WaitUntilSent(5s));
    ASSERT_TRUE(WaitReadable());
    std::this_thread::sleep_for(20ms); // let the whole burst land in the receive buffer
    char buffer[1024];
    EXPECT_EQ(Client.Receive(buffer, sizeof buffer), 1024);
    EXPECT_EQ(Client.Receive(buffer, sizeof buffer), 476);
    EXPECT_FALSE(Client.Readable());
}

TEST_F(TCPClientTest, ServerCloseReadsAsZeroAndLeavesTheClientConnected) {
    Server.Close();
    ASSERT_TRUE(WaitReadable());
    char buffer[16];
    EXPECT_EQ(Client.Receive(buffer, sizeof buffer), 0);
    EXPECT_TRUE(Client.Connected());
}

TEST_F(TCPClientTest, ResetReadsAsNegativeAndASendThenClosesTheSocket) {
    if (RunningUnderWine())
        GTEST_SKIP() << "Wine reports a received reset as an orderly close";
    Server.Reset();
    ASSERT_TRUE(WaitReadable());
    char buffer[16];
    EXPECT_EQ(Client.Receive(buffer, sizeof buffer), -ResetCode);

    // The reset was consumed by the receive; the kernel answers the next send with EPIPE.
    EXPECT_THROW(Client.WriteLn("look"), ESocketError);
    EXPECT_FALSE(Client.Connected());
    try {
        Client.WriteLn("look");
        FAIL();
    } catch (const EQueltError& e) {
        EXPECT_STREQ(e.what(), "Connection Closed Gracefully.");
    }
}

TEST_F(TCPClientTest, SendAfterAResetSaysConnectionReset) {
    Server.Reset();
    ASSERT_TRUE(WaitReadable());
    try {
        Client.WriteLn("look");
        FAIL();
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.Code(), ResetCode);
        EXPECT_STREQ(e.what(), ResetError);
    }
    EXPECT_FALSE(Client.Connected());
}

TEST_F(TCPClientTest, AfterDisconnectWriteSaysNotConnected) {
    Client.Disconnect();
    EXPECT_FALSE(Client.Connected());
    EXPECT_FALSE(Client.Readable());
    try {
        Client.WriteLn("x");
        FAIL();
    } catch (const EQueltError& e) {
        EXPECT_STREQ(e.what(), "Not Connected");
    }
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
}

TEST(TCPClientConnectTest, RefusedConnectRaisesTheSocketError) {
    TTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = FreePort();
    try {
        client.Connect(5000ms);
        FAIL();
    } catch (const ESocketError& e) {
        EXPECT_STREQ(e.what(), RefusedError);
    }
    EXPECT_FALSE(client.Connected());
}

// The program connects before its window exists, and hands the outcome to the window's start-up.
TEST(TCPClientConnectTest, ATriedConnectHandsOverItsFailureInsteadOfRaisingIt) {
    TGameServer server;
    TTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    EXPECT_EQ(client.TryConnect(5000ms), nullptr);
    EXPECT_TRUE(client.Connected());
    EXPECT_TRUE(server.WaitForClient(5s));

    TTCPClient refused;
    refused.Host = "127.0.0.1";
    refused.Port = FreePort();
    const std::exception_ptr failure = refused.TryConnect(5000ms);
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(refused.Connected());
    try {
        std::rethrow_exception(failure);
    } catch (const ESocketError& e) {
        EXPECT_STREQ(e.what(), RefusedError);
    }
}

TEST(TCPClientConnectTest, LocalhostFindsAServerOnEitherLoopbackAddress) {
    TGameServer server(0, "127.0.0.1");
    TTCPClient client;
    client.Host = "localhost";
    client.Port = server.Port();
    client.Connect(5000ms);
    EXPECT_TRUE(client.Connected());
    EXPECT_TRUE(server.WaitForClient(5s));
}

#ifndef _WIN32
// A loopback address and port that never answer a connect: a listener whose backlog is full
// drops new SYNs, as a network with a broken route drops them. (Windows refuses such a connect
// instead of leaving it unanswered.) Port 0 picks a free one.
class TSilentAddress {
public:
    TSilentAddress(int family, int port) {
        FListener = socket(family, SOCK_STREAM, 0);
        sockaddr_storage s{};
        socklen_t len;
        if (family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&s);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            a->sin6_port = htons(std::uint16_t(port));
            len = sizeof *a;
            const int one = 1;
            setsockopt(FListener, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&s);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a->sin_port = htons(std::uint16_t(port));
            len = sizeof *a;
        }
        Bound =
            bind(FListener, reinterpret_cast<sockaddr*>(&s), len) == 0 && listen(FListener, 0) == 0;
        getsockname(FListener, reinterpret_cast<sockaddr*>(&s), &len);
        Port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&s)->sin6_port
                                        : reinterpret_cast<sockaddr_in*>(&s)->sin_port);
        for (int i = 0; Bound && i < 4; ++i) {
            const int f = socket(family, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(f, reinterpret_cast<sockaddr*>(&s), len);
            FFillers.push_back(f);
        }
        std::this_thread::sleep_for(50ms);
    }
    ~TSilentAddress() {
        for (int f : FFillers)
            close(f);
        close(FListener);
    }
    bool Bound = false;
    int Port = 0;

private:
    int FListener = -1;
    std::vector<int> FFillers;
};

// A name with two addresses: ::1, then 127.0.0.1, or the other way round.
std::vector<Socket::Address> Loopbacks(int port, bool v6First) {
    auto v6 = Socket::Resolve("::1", port), v4 = Socket::Resolve("127.0.0.1", port);
    auto& out = v6First ? v6 : v4;
    const auto& then = v6First ? v4 : v6;
    out.insert(out.end(), then.begin(), then.end());
    return out;
}

// The connection a race made, handed to a client as the program's is.
bool Answers(Socket::Handle h, TGameServer& server) {
    const std::string look = "look\r\n";
    const bool sent = Socket::SendAll(h, look.data(), look.size()).Ok();
    Socket::Close(h);
    return sent && server.WaitFor([&](const std::string& r) { return r == look; }, 5s);
}

// With the first address silent, the next one is tried 250 ms later instead of after the whole
// time, in either order of the families; the first to answer is the connection.
TEST(TCPClientConnectTest, ASilentFirstAddressLosesTheRaceToTheNextOne) {
    for (const bool v6First : {true, false}) {
        // The server's free port may be another program's on the other loopback address (tests
        // run side by side): the pair is made again on a new port until both have it.
        std::unique_ptr<TGameServer> server;
        std::unique_ptr<TSilentAddress> silent;
        for (int tries = 0; tries < 20 && !(silent && silent->Bound); ++tries) {
            silent.reset();
            server = std::make_unique<TGameServer>(0, v6First ? "127.0.0.1" : "::1");
            silent = std::make_unique<TSilentAddress>(v6First ? AF_INET6 : AF_INET, server->Port());
        }
        ASSERT_TRUE(silent->Bound);
        const auto start = std::chrono::steady_clock::now();
        const Socket::Handle h = Socket::ConnectAny(Loopbacks(server->Port(), v6First), 5000ms);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 240ms) << v6First; // the silent one had its head start
        EXPECT_LT(took, 1000ms) << v6First;
        EXPECT_TRUE(Answers(h, *server)) << v6First;
    }
}

// A name whose first address refuses goes on to the next at once.
TEST(TCPClientConnectTest, ARefusingFirstAddressGivesWayAtOnce) {
    TGameServer server(0, "127.0.0.1");
    const auto start = std::chrono::steady_clock::now();
    const Socket::Handle h = Socket::ConnectAny(Loopbacks(server.Port(), true), 5000ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_TRUE(Answers(h, server));
}

// When every address fails, the most telling failure is reported: a refusal over a silence,
// and a silence (the time-out) only when nothing refused; either way within the time.
TEST(TCPClientConnectTest, WhenAllFailARefusalIsReportedOverATimeOut) {
    struct Case {
        bool SilentV6, SilentV4;
        const char* Expected;
    };
    for (const Case c :
         {Case{true, false, RefusedError}, Case{false, true, RefusedError},
          Case{false, false, RefusedError}, Case{true, true, "Connect timed out."}}) {
        const int port = FreePort();
        std::unique_ptr<TSilentAddress> v6, v4;
        if (c.SilentV6)
            v6 = std::make_unique<TSilentAddress>(AF_INET6, port);
        if (c.SilentV4)
            v4 = std::make_unique<TSilentAddress>(AF_INET, port);
        const auto start = std::chrono::steady_clock::now();
        try {
            Socket::Close(Socket::ConnectAny(Loopbacks(port, true), 600ms));
            ADD_FAILURE() << "connected";
        } catch (const EQueltError& e) {
            EXPECT_STREQ(e.what(), c.Expected) << c.SilentV6 << c.SilentV4;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    }
}

TEST(TCPClientConnectTest, UnansweredConnectTimesOut) {
    TSilentAddress silent(AF_INET, 0);
    ASSERT_TRUE(silent.Bound);
    TTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = silent.Port;
    const auto start = std::chrono::steady_clock::now();
    try {
        client.Connect(300ms);
        FAIL() << "connected";
    } catch (const EQueltError& e) {
        EXPECT_STREQ(e.what(), "Connect timed out.");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_FALSE(client.Connected());
}
#endif

} // namespace
