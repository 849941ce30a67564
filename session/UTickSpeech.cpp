#include "UTickSpeech.h"

#include "UAnsiCharset.h"

#include <algorithm>
#include <utility>

namespace {

constexpr unsigned char IAC = 255, SB = 250, SE = 240, WILL = 251, DONT = 254;

bool SaysNothing(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; });
}

// A control character by the byte's character in the ANSI character set: Windows-1252's
// punctuation at 0x80 to 0x9F is said as the pane shows it, its five undefined bytes are not.
bool Control(unsigned char c) {
    const char16_t character = TAnsiCharset::Character(c);
    return (character < 32 && c != '\n') || (character >= 127 && character < 160);
}

bool Digits(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' &&
           text[at + 1] <= '9';
}

// The stamp ends at the first blank that can end one: "0905 " without a separator, "09:05 "
// with one, whatever the separator byte is, a digit or a blank included.
std::string_view Unstamped(std::string_view line) {
    if (!Digits(line, 0))
        return line;
    if (Digits(line, 2) && line.size() > 4 && line[4] == ' ')
        return line.substr(5);
    if (Digits(line, 3) && line.size() > 5 && line[5] == ' ')
        return line.substr(6);
    return line;
}

} // namespace

std::string TTickSpeech::Spoken(std::string_view received) {
    std::string spoken;
    spoken.reserve(received.size());
    for (std::size_t i = 0; i < received.size(); ++i) {
        const auto c = static_cast<unsigned char>(received[i]);
        if (c != IAC) {
            if (!Control(c))
                spoken += char(c);
            continue;
        }
        if (i + 1 == received.size())
            break; // a command cut off at the end
        const auto command = static_cast<unsigned char>(received[++i]);
        if (command == IAC)
            spoken += char(IAC); // the data byte 255 itself
        else if (command >= WILL && command <= DONT)
            ++i; // its option
        else if (command == SB) {
            while (i + 1 < received.size() && !(static_cast<unsigned char>(received[i]) == IAC &&
                                                static_cast<unsigned char>(received[i + 1]) == SE))
                ++i;
            ++i; // past the SE
        }
    }
    return spoken;
}

std::string TTickSpeech::Said(std::string_view paneLine) {
    std::string spoken = Spoken(Unstamped(paneLine));
    return SaysNothing(spoken) ? std::string() : spoken;
}

void TTickSpeech::AppendLine(std::string_view stamp, std::string_view text) {
    FPane.AppendLine(stamp, text);
    std::string spoken = Spoken(text);
    if (SaysNothing(spoken))
        return;
    // Trimmed by half a list at a time, so that speech nobody takes costs little.
    if (FShown.size() >= 2 * MaxShown)
        FShown.erase(FShown.begin(), FShown.end() - MaxShown);
    FShown.push_back(spoken);
    FRecent.push_front(std::move(spoken));
    if (FRecent.size() > std::size_t(RecentKept))
        FRecent.pop_back();
}

std::string TTickSpeech::TakeShown() {
    std::vector<std::string> shown = std::exchange(FShown, {});
    const std::size_t from = shown.size() > MaxShown ? shown.size() - MaxShown : 0;
    std::string said;
    for (std::size_t i = from; i < shown.size(); ++i) {
        if (!said.empty())
            said += '\n';
        said += shown[i];
    }
    return said;
}

std::string TTickSpeech::Recent(int n) const {
    return n >= 1 && std::size_t(n) <= FRecent.size() ? FRecent[std::size_t(n) - 1] : std::string();
}
