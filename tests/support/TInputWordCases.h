#pragma once

// What Ctrl+Backspace and Ctrl+Delete leave of an input line, the caret shown as '|': one table
// that both programs' input lines and the word rule below them are tested against, so that the
// keys do the same on Linux and on Windows.
struct TInputWordCase {
    const char* Before;
    const char* AfterCtrlBackspace;
    const char* AfterCtrlDelete;
};

inline constexpr TInputWordCase InputWordCases[] = {
    {"north west|", "north |", "north west|"},
    {"north west   |", "north |", "north west   |"},
    {"|north west", "|north west", "|west"},
    {"north| west", "| west", "north|west"},
    {"nor|th west", "|th west", "nor|west"},
    {"say hello, world|", "say hello, |", "say hello, world|"},
    {"say hello,|", "say hello|", "say hello,|"},
    {"say hello...|", "say hello|", "say hello...|"},
    {"say hello|, world", "say |, world", "say hello|world"},
    {"get sword_2|", "get |", "get sword_2|"},
    {"tell bob's|", "tell bob'|", "tell bob's|"},
    {"say caf\xe9 au lait|", "say caf\xe9 au |", "say caf\xe9 au lait|"},
    {"|", "|", "|"},
};
