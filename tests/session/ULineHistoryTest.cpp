// The input line's history of sent lines.
#include "ULineHistory.h"

#include <gtest/gtest.h>

namespace {

TEST(LineHistoryTest, KeepsTheNewestLinesAndEachRepeatOnce) {
    TLineHistory history;
    for (std::size_t i = 0; i < TLineHistory::Kept + 5; ++i)
        history.Add("line " + std::to_string(i));
    history.Add("line " + std::to_string(TLineHistory::Kept + 4)); // the same again
    std::size_t walked = 0;
    std::string oldest;
    while (const auto line = history.Older()) {
        oldest = *line;
        ++walked;
    }
    EXPECT_EQ(walked, TLineHistory::Kept);
    EXPECT_EQ(oldest, "line 5");
    EXPECT_EQ(history.Newer(), "line 6");
}

TEST(LineHistoryTest, DownWithoutAWalkLeavesTheLineAlone) {
    TLineHistory history;
    EXPECT_EQ(history.Newer(), std::nullopt);
    history.Add("look");
    EXPECT_EQ(history.Newer(), std::nullopt);
    EXPECT_EQ(history.Older(), "look");
    EXPECT_EQ(history.Newer(), "");
    EXPECT_EQ(history.Newer(), std::nullopt);
}

} // namespace
