#include "UTCPClient.h"

#include "EQueltError.h"

TTCPClient::TTCPClient() {
    Socket::Startup();
}

TTCPClient::~TTCPClient() {
    Socket::Close(FSocket);
}

void TTCPClient::Connect(std::chrono::milliseconds timeout) {
    Disconnect();
    FSocket = Socket::Connect(Host, Port, timeout);
    FState = State::Connected;
}

std::exception_ptr TTCPClient::TryConnect(std::chrono::milliseconds timeout) {
    try {
        Connect(timeout);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void TTCPClient::CheckConnected() const {
    if (FState == State::ClosedBySendFailure)
        throw EQueltError("Connection Closed Gracefully.");
    if (FState != State::Connected)
        throw EQueltError("Not Connected");
}

void TTCPClient::WriteLn(std::string_view text) {
    CheckConnected();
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
