#include "UTCPClient.h"

#include "EQueltError.h"
#include "TTestSupport.h"
#include "UGameServer.h"

#include <gtest/gtest.h>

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

// The program connects before its window exists; the window's start-up then takes the outcome.
TEST(TCPClientConnectTest, AnEarlyConnectKeepsItsOutcomeForTheNextConnect) {
    TGameServer server;
    TTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    client.ConnectEarly(5000ms);
    EXPECT_TRUE(server.WaitForClient(5s));
    client.Connect(5000ms); // takes the early connection, makes no second one
    ASSERT_TRUE(client.Connected());
    client.WriteLn("look");
    ASSERT_TRUE(server.WaitFor([](const std::string& r) { return r == "look\r\n"; }, 5s));
    EXPECT_EQ(server.Connections(), 1);

    TTCPClient refused;
    refused.Host = "127.0.0.1";
    refused.Port = FreePort();
    refused.ConnectEarly(5000ms); // never throws: the error waits for Connect
    EXPECT_FALSE(refused.Connected());
    try {
        refused.Connect(5000ms);
        FAIL();
    } catch (const ESocketError& e) {
        EXPECT_STREQ(e.what(), RefusedError);
    }
    // Reported once: a later connect is a fresh attempt.
    EXPECT_THROW(refused.Connect(5000ms), ESocketError);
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
// A listener whose backlog is full drops new SYNs, so the connect can only run out of time.
// (Windows refuses such a connect instead of leaving it unanswered.)
TEST(TCPClientConnectTest, UnansweredConnectTimesOut) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), len), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(f, reinterpret_cast<sockaddr*>(&a), len);
        fillers.push_back(f);
    }
    std::this_thread::sleep_for(50ms);

    TTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = ntohs(a.sin_port);
    const auto start = std::chrono::steady_clock::now();
    try {
        client.Connect(300ms);
        FAIL() << "connected";
    } catch (const EQueltError& e) {
        EXPECT_STREQ(e.what(), "Connect timed out.");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_FALSE(client.Connected());
    for (int f : fillers)
        close(f);
    close(listener);
}
#endif

} // namespace
