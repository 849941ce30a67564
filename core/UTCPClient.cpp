#include "UTCPClient.h"

#include "EQueltError.h"

#include <utility>

TTCPClient::TTCPClient() {
    Socket::Startup();
}

TTCPClient::~TTCPClient() {
    Socket::Close(FSocket);
}

void TTCPClient::Connect(std::chrono::milliseconds timeout) {
    if (FEarly) {
        FEarly = false;
        if (FEarlyFailure)
            std::rethrow_exception(std::exchange(FEarlyFailure, nullptr));
        return;
    }
    Disconnect();
    FSocket = Socket::Connect(Host, Port, timeout);
    FState = State::Connected;
}

void TTCPClient::ConnectEarly(std::chrono::milliseconds timeout) {
    try {
        Connect(timeout);
    } catch (...) {
        FEarlyFailure = std::current_exception();
    }
    FEarly = true;
}

void TTCPClient::WriteLn(std::string_view text) {
    if (FState == State::ClosedBySendFailure)
        throw EQueltError("Connection Closed Gracefully.");
    if (FState != State::Connected)
        throw EQueltError("Not Connected");
    FLine.assign(text);
    FLine += "\r\n";
    const Socket::Result r = Socket::SendAll(FSocket, FLine.data(), FLine.size());
    if (r.Ok())
        return;
    if (Socket::IsConnectionLost(r.Error)) {
        Socket::Close(FSocket);
        FSocket = Socket::NoHandle;
        FState = State::ClosedBySendFailure;
    }
    throw ESocketError(r.Error, Socket::Describe(r.Error));
}

bool TTCPClient::Readable() const {
    return FSocket != Socket::NoHandle && Socket::Readable(FSocket);
}

long TTCPClient::Receive(char* buffer, std::size_t size) {
    if (FSocket == Socket::NoHandle)
        return -Socket::NotConnected;
    return Socket::Receive(FSocket, buffer, size);
}

void TTCPClient::Disconnect() {
    Socket::Close(FSocket);
    FSocket = Socket::NoHandle;
    FState = State::Idle;
}
