#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

// The lines the player sent this session, for the input line's Up and Down as MUD clients have
// them: Up goes back from the newest, Down forward again, and Down past the newest gives an
// empty line. The same line sent again in a row is kept once, so that each Up shows another
// line. Kept in memory only, for this run, and at most Kept lines.
class TLineHistory {
public:
    static constexpr std::size_t Kept = 1000;

    // A line that went out; the walk starts again from the newest.
    void Add(const std::string& line);
    // The line before the one shown (the newest, when none is), or nothing when there is none.
    std::optional<std::string> Older();
    // The line after the one shown, an empty line past the newest, or nothing when no line of
    // the history is shown.
    std::optional<std::string> Newer();

private:
    std::deque<std::string> FLines; // the oldest first
    std::size_t FShown = 0;         // index into FLines; FLines.size() while none is shown
};
