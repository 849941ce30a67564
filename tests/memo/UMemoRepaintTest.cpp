// What a memo owes the screen after a turn's appends.
#include "UMemoRepaint.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using TMove = TMemoModel::TAppendMove;

struct RepaintCase {
    const char* Name;
    std::vector<TMove> Moves; // one turn's appends, in a view of 10 rows
    bool Blit;
    bool Whole;
    int Scroll, FromRow;
};

TEST(MemoRepaintTest, ATurnsAppendsMoveWhatIsShownAndDrawOnlyTheNewRows) {
    const RepaintCase cases[] = {
        {"one line at the end", {{true, 1, 9}}, true, false, 1, 9},
        {"three lines", {{true, 1, 9}, {true, 1, 9}, {true, 1, 9}}, true, false, 3, 7},
        {"a line that wraps to two rows", {{true, 2, 8}}, true, false, 2, 8},
        {"a first line into an empty view", {{true, 0, 0}}, true, false, 0, 0},
        {"lines into a view not yet full", {{true, 0, 3}, {true, 0, 4}}, true, false, 0, 3},
        {"exactly a view's rows", std::vector<TMove>(10, {true, 1, 9}), true, true, 0, -1},
        {"more than a view's rows", std::vector<TMove>(25, {true, 1, 9}), true, true, 0, -1},
        {"a view scrolled back, not following", {{false, 0, 0}}, true, true, 0, -1},
        {"a selection shown, or the memo hidden", {{true, 1, 9}}, false, true, 0, -1},
    };
    for (const RepaintCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoRepaint repaint;
        int queued = 0;
        for (const TMove& move : c.Moves)
            queued += repaint.Appended(move, c.Blit, 10);
        EXPECT_EQ(queued, 1); // one flush a turn
        const TMemoRepaint::TOwed owed = repaint.Take(10);
        EXPECT_EQ(owed.Whole, c.Whole);
        EXPECT_EQ(owed.Scroll, c.Scroll);
        EXPECT_EQ(owed.FromRow, c.FromRow);
        const TMemoRepaint::TOwed after = repaint.Take(10);
        EXPECT_FALSE(after.Whole);
        EXPECT_EQ(after.Scroll, 0);
        EXPECT_EQ(after.FromRow, -1);
    }
}

// A caret shown before an append stays in the picture as it moves up with the rows, while the
// append takes the caret to the end: the row it reached is drawn anew, unless the new rows or a
// whole repaint draw it, or it has moved out of the view.
TEST(MemoRepaintTest, TheRowACaretWasMovedToIsDrawnAnew) {
    const struct {
        const char* Name;
        std::vector<std::pair<TMove, int>> Appends; // each with the caret's row before it
        bool Whole;
        int CaretRow;
    } cases[] = {
        {"one line", {{{true, 1, 9}, 4}}, false, 3},
        {"a line that wraps to three rows", {{{true, 3, 7}, 4}}, false, 1},
        {"on the last row", {{{true, 1, 9}, 9}}, false, 8},
        {"into a view not yet full, moving nothing", {{{true, 0, 4}, 2}}, false, 2},
        {"carried up by the turn's later lines",
         {{{true, 1, 9}, 6}, {{true, 1, 9}, -1}, {{true, 2, 8}, -1}},
         false,
         2},
        {"moved out of the top", {{{true, 1, 9}, 1}, {{true, 1, 9}, -1}}, false, -1},
        {"no caret shown", {{{true, 1, 9}, -1}}, false, -1},
        {"a second caret in the turn", {{{true, 1, 9}, 4}, {{true, 1, 9}, 7}}, true, -1},
        {"a view that did not follow", {{{false, 0, 0}, 4}}, true, -1},
        {"more than a view's rows", std::vector(10, std::pair(TMove{true, 1, 9}, 5)), true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoRepaint repaint;
        for (const auto& [move, caretRow] : c.Appends)
            repaint.Appended(move, true, 10, caretRow);
        const TMemoRepaint::TOwed owed = repaint.Take(10);
        EXPECT_EQ(owed.Whole, c.Whole);
        EXPECT_EQ(owed.CaretRow, c.CaretRow);
        EXPECT_EQ(repaint.Take(10).CaretRow, -1);
    }
}

TEST(MemoRepaintTest, AWholeRepaintOwedBeforeAppendsStaysWhole) {
    TMemoRepaint repaint;
    EXPECT_TRUE(repaint.All());
    EXPECT_FALSE(repaint.Appended({true, 1, 9}, true, 10));
    EXPECT_TRUE(repaint.Take(10).Whole);
    // A view made smaller in the same turn than the rows moved: nothing is left to move.
    repaint.Appended({true, 3, 7}, true, 10);
    EXPECT_TRUE(repaint.Take(2).Whole);
}

} // namespace
