#pragma once

#include <cstddef>
#include <string_view>

// Where the word keys take the caret in the input line: Ctrl+Backspace deletes from the start
// of the word before the caret, Ctrl+Delete up to the start of the next word. Both programs'
// input lines agree on what a word is, as the Linux one (Qt's line edit) has it: a run of
// letters and digits, or a run of punctuation marks, each ended by white space or the other
// kind; the white space before the caret goes with the word before it, and the white space
// after a word with that word. Text is the line's bytes, one character each.
class TInputWords {
public:
    static std::size_t PreviousStart(std::string_view text, std::size_t caret);
    static std::size_t NextStart(std::string_view text, std::size_t caret);
};
