#pragma once

#include <string_view>

// Watches the received byte stream for the telnet way of announcing a password prompt: the
// server's IAC WILL ECHO ("I will echo, do not show what is typed") and IAC WONT ECHO after it.
// It only looks; the bytes themselves are shown and logged as they are. A sequence may be split
// across chunks.
class TEchoWatch {
public:
    static constexpr unsigned char IAC = 0xFF, WILL = 0xFB, WONT = 0xFC, DO = 0xFD, DONT = 0xFE,
                                   ECHO = 0x01;

    // Takes the next received bytes.
    void Feed(std::string_view bytes);
    // True while the server has said WILL ECHO and not yet WONT ECHO.
    bool ServerEchoes() const { return FServerEchoes; }
    // Forgets everything, as after a disconnect.
    void Reset() { *this = TEchoWatch(); }

private:
    enum class State { Data, Command, Will, Wont, Option };
    State FState = State::Data;
    bool FServerEchoes = false;
};
