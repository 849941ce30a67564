// The word keys' rule, against the table both programs' input lines are tested with.

#include "UInputWords.h"
#include "TInputWordCases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The line with its caret put back where the marker says.
std::string Marked(const std::string& text, std::size_t caret) {
    return text.substr(0, caret) + "|" + text.substr(caret);
}

TEST(InputWordsTest, CtrlBackspaceAndCtrlDeleteTakeTheWordBeforeAndAfterTheCaret) {
    for (const TInputWordCase& c : InputWordCases) {
        SCOPED_TRACE(c.Before);
        std::string text = c.Before;
        const std::size_t caret = text.find('|');
        text.erase(caret, 1);
        const std::size_t start = TInputWords::PreviousStart(text, caret);
        EXPECT_EQ(Marked(text.substr(0, start) + text.substr(caret), start), c.AfterCtrlBackspace);
        const std::size_t next = TInputWords::NextStart(text, caret);
        EXPECT_EQ(Marked(text.substr(0, caret) + text.substr(next), caret), c.AfterCtrlDelete);
    }
}

TEST(InputWordsTest, ACaretPastTheEndCountsFromTheEnd) {
    EXPECT_EQ(TInputWords::PreviousStart("north west", 99), 6u);
    EXPECT_EQ(TInputWords::NextStart("north west", 99), 10u);
}

} // namespace
