#pragma once

#include "UOutputPane.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// What a screen reader hears of the server's lines, between the log and the window's pane: each
// tick's new lines as one announcement, and the last lines again on a key. The pane and the day
// file keep every byte as received; speech leaves out the stamps, telnet command sequences and
// control characters, which a reader would spell out ("ÿû" for the IAC WILL before a password
// prompt), and lines with nothing left to say. Text stays 8-bit, as received: a byte is its
// character in the ANSI character set (TAnsiCharset), as the pane shows it.
class TTickSpeech : public IOutputPane {
public:
    explicit TTickSpeech(IOutputPane& pane) : FPane(pane) {}

    // Shows the line on the pane, and keeps what it says.
    void AppendLine(std::string_view stamp, std::string_view text) override;

    // What the lines appended since the last call say, one per line, oldest first: at most the
    // newest MaxShown (as many as a tick's 1024 bytes can make), so that speech nobody takes
    // does not grow a second copy of the text. Empty when there was nothing to say.
    std::string TakeShown();
    // What the n-th most recent line that says something said (1 is the newest), up to
    // RecentKept back; empty when there were fewer.
    std::string Recent(int n) const;

    // A received line as spoken: without telnet commands (IAC and its command's bytes, a whole
    // subnegotiation up to IAC SE; IAC IAC is the one byte 255) and without control characters
    // other than the line feed.
    static std::string Spoken(std::string_view received);
    // What a line the pane holds says: its text as spoken, without the stamp in front (two
    // digits, one separator byte or none, two digits and a blank, as TLog::Stamp makes it);
    // empty when it says nothing.
    static std::string Said(std::string_view paneLine);

    static constexpr std::size_t MaxShown = 1024;
    static constexpr int RecentKept = 10;

private:
    IOutputPane& FPane;
    std::vector<std::string> FShown;
    std::deque<std::string> FRecent; // newest first
};
