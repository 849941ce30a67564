// The memo's view model over a fixed-pitch layout of 10 columns, one pixel a cell, with a view of
// 3 rows: what appends, keys, clicks and drags do to the caret, the selection and the view.

#include "UMemoModel.h"
#include "UFixedPitchLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TRow = TMemoModel::TRow;

class MemoModelTest : public ::testing::Test {
protected:
    TMemoModel Model;
    TFixedPitchLayout Layout{Model.Text()};

    void SetUp() override {
        Layout.SetColumns(10);
        Model.SetLayout(Layout);
        Model.SetVisibleRows(3);
    }
    void Append(const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            Model.Append(line);
    }
    std::uint64_t StartOf(int line) const { return Model.Text().LineStart(std::size_t(line)); }
    std::string Selected() const {
        return Model.Text().Slice(Model.SelectionStart(),
                                  std::size_t(Model.SelectionEnd() - Model.SelectionStart()));
    }
};

TEST_F(MemoModelTest, AnAppendFollowsTheEndAndCancelsTheSelection) {
    Append({"one", "two"});
    EXPECT_EQ(Model.Top(), TRow{});
    EXPECT_TRUE(Model.AtEnd());
    Append({"three", "four", "five"});
    EXPECT_EQ(Model.Top(), (TRow{2, 0}));

    Model.ScrollRows(-2);
    Model.Select(0, 3);
    EXPECT_FALSE(Model.AtEnd());
    EXPECT_EQ(Model.Top(), TRow{});
    Model.Append("six");
    EXPECT_TRUE(Model.AtEnd());
    EXPECT_EQ(Model.Top(), (TRow{3, 0}));
    EXPECT_FALSE(Model.HasSelection());
    EXPECT_EQ(Model.Caret(), Model.Size());
}

TEST_F(MemoModelTest, AnAppendTellsHowTheFollowingViewMoved) {
    const struct {
        std::vector<std::string> Before;
        std::string Line;
        TMemoModel::TAppendMove Move;
    } cases[] = {
        {{}, "a", {true, 0, 0}},                               // the first line, on the top row
        {{"a"}, "b", {true, 0, 1}},                            // room left: nothing moves
        {{"a", "b", "c"}, "d", {true, 1, 2}},                  // full: one row up
        {{"a", "b", "c"}, std::string(25, 'x'), {true, 3, 0}}, // three new rows: all new
        {{"a", "b"}, std::string(15, 'x'), {true, 1, 1}},      // fills the view, one row up
    };
    for (const auto& c : cases) {
        TMemoModel model;
        TFixedPitchLayout layout(model.Text());
        layout.SetColumns(10);
        model.SetLayout(layout);
        model.SetVisibleRows(3);
        for (const std::string& line : c.Before)
            model.Append(line);
        const TMemoModel::TAppendMove move = model.Append(c.Line);
        EXPECT_EQ(move.Followed, c.Move.Followed) << c.Line;
        EXPECT_EQ(move.Moved, c.Move.Moved) << c.Line;
        EXPECT_EQ(move.FirstNew, c.Move.FirstNew) << c.Line;
    }
    Append({"a", "b", "c", "d"});
    Model.ScrollRows(-1);
    EXPECT_FALSE(Model.Append("e").Followed);
}

// Lines: "alpha beta gamma" (rows "alpha beta " and "gamma"), "x", "old_man waits", "" and
// "end"; the view shows 3 rows, so the last three lines' rows are in view at first.
TEST_F(MemoModelTest, KeysMoveTheCaretByCharactersRowsPagesAndEnds) {
    Append({"alpha beta gamma", "x", "old_man waits", "", "end"});
    const std::uint64_t gamma = 11, x = StartOf(1), waits = StartOf(2) + 8, end = Model.Size();
    const struct {
        std::uint64_t From;
        TMemoKey Key;
        bool Shift, Control;
        std::uint64_t Caret, Anchor;
    } cases[] = {
        {3, TMemoKey::Left, false, false, 2, 2},
        {0, TMemoKey::Left, false, false, 0, 0},
        {3, TMemoKey::Right, true, false, 4, 3},
        {end, TMemoKey::Right, false, false, end, end},
        {2, TMemoKey::Down, false, false, gamma + 2, gamma + 2}, // a screen row, same x
        {gamma + 2, TMemoKey::Down, false, false, x + 1, x + 1}, // "x" is shorter
        {gamma + 1, TMemoKey::Up, true, false, 1, gamma + 1},
        {1, TMemoKey::Up, false, false, 0, 0},                    // the first row: to the start
        {StartOf(4) + 1, TMemoKey::Down, false, false, end, end}, // the last row: to the end
        {gamma + 3, TMemoKey::Home, false, false, gamma, gamma},  // the row's, not the line's
        {2, TMemoKey::End, false, false, gamma - 1, gamma - 1},   // before the wrap
        {gamma, TMemoKey::End, true, false, 16, gamma},
        {waits, TMemoKey::Home, false, true, 0, 0},
        {3, TMemoKey::End, true, true, end, 3},
        {0, TMemoKey::PageDown, false, false, StartOf(2), StartOf(2)}, // three rows down
        {waits, TMemoKey::PageUp, true, false, gamma, waits},          // x 0 on its row
    };
    for (const auto& c : cases) {
        Model.Select(c.From, c.From);
        EXPECT_TRUE(Model.Key(c.Key, c.Shift, c.Control));
        EXPECT_EQ(Model.Caret(), c.Caret) << "key " << int(c.Key) << " from " << c.From;
        EXPECT_EQ(Model.Anchor(), c.Anchor) << "key " << int(c.Key) << " from " << c.From;
        EXPECT_GE(Model.ViewRowOf(Model.Caret()), 0) << "the caret comes into view";
    }
}

TEST_F(MemoModelTest, DoubleAndTripleClicksSelectAWordOrALine) {
    Append({"the old_man says: hi!", "\xFF\xE9 caf\xE9"});
    const std::uint64_t second = StartOf(1);
    const struct {
        std::uint64_t At;
        bool Line;
        std::string Selected;
    } cases[] = {
        {5, false, "old_man"}, // '_' belongs to the word
        {16, false, ":"},      // not in a word: the one character
        {3, false, " "},
        {21, false, ""}, // the line break selects nothing
        {second + 1, false, "\xFF\xE9"},
        {second + 5, false, "caf\xE9"},
        {7, true, "the old_man says: hi!"}, // the line without its break
        {second + 2, true, "\xFF\xE9 caf\xE9"},
        {Model.Size(), true, "\xFF\xE9 caf\xE9"},
    };
    for (const auto& c : cases) {
        if (c.Line)
            Model.SelectLine(c.At);
        else
            Model.SelectWord(c.At);
        EXPECT_EQ(Selected(), c.Selected) << c.At;
    }
}

// A full view at the end, the memo's usual state: a click selects nothing but moves the caret
// under the pointer, and the view stays; a drag selects exactly what it passed over.
TEST_F(MemoModelTest, AClickAndADragTakeWhatIsUnderThePointer) {
    Append({"line zero", "line one", "line two", "line three", "line four"});
    const TRow top = Model.Top();
    ASSERT_EQ(top, (TRow{2, 0}));
    for (int row = 0; row < 3; ++row) {
        Model.MoveCaret(Model.PositionAt(row, 2), false);
        EXPECT_EQ(Model.Caret(), StartOf(2 + row) + 2);
        EXPECT_EQ(Model.Top(), top) << "a click on row " << row << " scrolls nothing";
    }
    Model.MoveCaret(Model.PositionAt(1, 0), false);
    Model.DragTo(2, 10);
    EXPECT_EQ(Selected(), "line three\nline four");
    EXPECT_EQ(Model.Top(), top);

    Model.DragTo(-1, 0); // above the view: a row up, from the top row's start
    EXPECT_EQ(Model.Top(), (TRow{1, 0}));
    EXPECT_EQ(Selected(), "line one\nline two\n");
    EXPECT_EQ(Model.PositionAt(7, 0), Model.Size()) << "below the last row: the end";
}

// Lines "a\tbc" and "abcdefghij" over 10 columns: the tab fills cells 1 to 7, so a click, a drag
// and Up and Down find 'b' at cell 8, where the row below has 'i'.
TEST_F(MemoModelTest, ClicksDragsAndRowKeysGoByCellsAcrossATab) {
    Append({"a\tbc", "abcdefghij"});
    const std::uint64_t b = 2, i = StartOf(1) + 8;
    EXPECT_EQ(Model.PositionAt(0, 8), b);
    EXPECT_EQ(Model.PositionAt(0, 3), 1u) << "the tab's first half: before it";
    EXPECT_EQ(Model.PositionAt(0, 5), b) << "its second half: after it";
    Model.MoveCaret(Model.PositionAt(0, 0), false);
    Model.DragTo(0, 9);
    EXPECT_EQ(Selected(), "a\tb");
    Model.MoveCaret(Model.PositionAt(0, 8), false);
    Model.DragTo(1, 10);
    EXPECT_EQ(Selected(), "bc\nabcdefghij");

    Model.Select(i, i);
    Model.Key(TMemoKey::Up, false, false);
    EXPECT_EQ(Model.Caret(), b);
    Model.Key(TMemoKey::Down, true, false);
    EXPECT_EQ(Model.Caret(), i);
    EXPECT_EQ(Selected(), "bc\nabcdefgh");
}

TEST_F(MemoModelTest, ScrollingStaysWithinTheTextAndARewrapKeepsTheEndOrTheTopLine) {
    Append({std::string(25, 'a'), "b", "c", "d"});
    Model.ScrollRows(-100);
    EXPECT_EQ(Model.Top(), TRow{});
    Model.ScrollRows(1);
    EXPECT_EQ(Model.Top(), (TRow{0, 1}));
    Model.ScrollRows(100);
    EXPECT_EQ(Model.Top(), (TRow{1, 0}));
    EXPECT_TRUE(Model.AtEnd());

    Layout.SetColumns(5); // "b", "c", "d" still fill the view
    Model.Rewrap();
    EXPECT_EQ(Model.Top(), (TRow{1, 0}));
    Model.ScrollRows(-2);
    EXPECT_EQ(Model.Top(), (TRow{0, 3}));
    Layout.SetColumns(20);
    Model.Rewrap();
    EXPECT_EQ(Model.Top(), TRow{}) << "scrolled up: the top line's first row";
    Model.SetVisibleRows(10);
    EXPECT_TRUE(Model.AtEnd());
}

// A wheel's notches, a smooth wheel's or a touchpad's parts of one and a touchpad's pixels: each
// turn scrolls as far as it is worth, what falls short of a row waits for the next step, and a
// turn the other way does not spend what the last one left.
TEST_F(MemoModelTest, TheWheelsStepsAddUpToRows) {
    struct Step {
        int Delta;
        bool Pixels;
    };
    const struct {
        const char* What;
        std::vector<Step> Steps;
        int RowsPerNotch;
        int Rows; // all the steps together
    } cases[] = {
        {"a notch up", {{120, false}}, 3, -3},
        {"two notches down", {{-120, false}, {-120, false}}, 3, 6},
        {"40 touchpad steps, four notches' worth", std::vector<Step>(40, {12, false}), 3, -12},
        {"a step short of a row", {{39, false}}, 3, 0},
        {"three steps that make a row", {{20, false}, {10, false}, {10, false}}, 3, -1},
        {"back the other way, the part up forgotten",
         {{30, false}, {-30, false}, {-10, false}},
         3,
         1},
        {"a notch that pages: a view of rows", {{-120, false}}, 0, 3},
        {"pixels, 16 to a row", std::vector<Step>(10, {8, true}), 3, -5},
        {"pixels short of a row", {{15, true}}, 3, 0},
        {"pixels down", {{-40, true}}, 3, 2},
    };
    for (const auto& c : cases) {
        TMemoModel model;
        TFixedPitchLayout layout{model.Text()};
        layout.SetColumns(10);
        model.SetLayout(layout);
        model.SetVisibleRows(3);
        int rows = 0;
        for (const Step& step : c.Steps)
            rows += step.Pixels ? model.WheelPixelRows(step.Delta, 16)
                                : model.WheelRows(step.Delta, c.RowsPerNotch);
        EXPECT_EQ(rows, c.Rows) << c.What;
    }
}

} // namespace
