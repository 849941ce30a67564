// Where a line's bytes stand in cells and where it wraps into rows, as both programs' memos lay
// lines out: a tab to the next multiple of eight cells from its row's start, every other byte
// (a control byte too) one cell.

#include "UMemoWrap.h"
#include "UFixedPitchLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MemoWrapTest, ATabMovesToTheNextMultipleOfEightCellsFromItsRowsStart) {
    const struct {
        std::string Line;
        int Column; // a byte's column in the line
        int Cell;   // and the cell it stands at on its row
    } cases[] = {
        {"a\tb", 2, 8},       {"abcdefgh\tx", 9, 16},
        {"abcdefg\tx", 8, 8}, // the tab fills the one cell to its stop
        {"\tx", 1, 8},        {"\t\tx", 2, 16},
        {"a\tb\tc", 4, 16},   {"\x01\x1b[0m\x93\tx", 7, 8}, // control bytes take a cell each
        {"a\tb", 3, 9},                                     // the line's end
        {"abc", 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoWrap::Cell(c.Line, 0, c.Column), c.Cell) << c.Line;
        EXPECT_EQ(MemoWrap::Cells(c.Line).size(),
                  std::size_t(MemoWrap::Cell(c.Line, 0, int(c.Line.size()))))
            << c.Line;
    }
    EXPECT_EQ(MemoWrap::Cells("a\tb"), "a       b");
    EXPECT_EQ(MemoWrap::Cells("abcdefgh\tx"), "abcdefgh        x");
    EXPECT_EQ(MemoWrap::Cells("\x01\x93"), "\x01\x93");
    // On a later row the stops count from that row's start.
    EXPECT_EQ(MemoWrap::Cell("aaaa bb\tc", 5, 8), 8);
}

TEST(MemoWrapTest, RowsWrapByCellsWithTabsAsSpacesThatHang) {
    const struct {
        const char* Name;
        std::string Line;
        int Columns;
        std::vector<int> Starts;
    } cases[] = {
        {"a tab within the width", "ab\tcd", 10, {0}},
        {"a tab that would pass the width hangs", "abcdefgh\tijkl", 10, {0, 9}},
        {"the tab's cells count", "ab\tcd ef", 10, {0, 6}},
        {"a break after a tab", "aa\tbbbbbbbbbbb", 12, {0, 3}},
        {"a tab wider than the row: one a row", "\t\tabc", 4, {0, 2}},
        {"a word wider than the row after a tab", "\tbbbbbbbbbbbb", 10, {0, 1, 11}},
        {"a tab on a later row stops by that row's cells", "aaaaaaaaa b\tcd", 10, {0, 10}},
        {"without a tab: as many bytes as columns", std::string(25, 'x'), 10, {0, 10, 20}},
        {"control bytes are a cell each, not spaces",
         "\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e",
         10,
         {0, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoWrap::RowStarts(c.Line, c.Columns), c.Starts) << c.Name;
}

// A C1 byte (Windows-1252's punctuation) or a C0 control byte wraps as any other byte that is
// neither a letter, a space nor a hyphen: "alpha/" is not a place to break.
TEST(MemoWrapTest, ALineWithAControlByteWrapsAsTheSameLineWithAPlainCharacter) {
    for (int byte = 0; byte < 0x100; ++byte) {
        if (byte == '\t' || byte == ' ' || byte == '-' || MemoWrap::IsAlnum(char(byte)))
            continue;
        const std::string plain = "\"well said\" alpha/beta gamma/delta";
        std::string with = plain;
        with[0] = char(byte);
        EXPECT_EQ(MemoWrap::RowStarts(with, 15), MemoWrap::RowStarts(plain, 15)) << byte;
        EXPECT_EQ(MemoWrap::RowStarts(with, 15), (std::vector<int>{0, 12, 23})) << byte;
    }
}

TEST(MemoWrapTest, AColumnIsFoundAtTheNearestEdgeAcrossATab) {
    // "a\tbc": 'a' fills cell 0, the tab cells 1 to 7, 'b' cell 8, 'c' cell 9.
    const std::string line = "a\tbc";
    const struct {
        double X;
        int Column;
    } cases[] = {
        {-3, 0},  {0.4, 0}, {0.5, 1}, {4.4, 1}, {4.5, 2},
        {7.9, 2}, {8.4, 2}, {8.5, 3}, {9.6, 4}, {30, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoWrap::ColumnAt(line, 0, int(line.size()), c.X), c.Column) << c.X;
    EXPECT_EQ(MemoWrap::ColumnAt("aaaa bb\tc", 5, 9, 8.2), 8) << "on a later row";
}

// The layout both memos' view model works through: a column's x and the column under x, in
// pixels of 7 a cell.
TEST(FixedPitchLayoutTest, PlacesAndFindsColumnsByCellsAcrossATab) {
    TMemoText text;
    text.Append("a\tb");
    text.Append("abcdefgh\tx");
    text.Append(std::string(19, 'a') + " b\tcd");
    TFixedPitchLayout layout(text);
    layout.SetColumns(20);
    layout.SetCellWidth(7);
    EXPECT_EQ(layout.X(0, 2), 8 * 7);
    EXPECT_EQ(layout.X(1, 9), 16 * 7);
    EXPECT_EQ(layout.ColumnAt(0, 0, 8 * 7 + 2), 2);
    EXPECT_EQ(layout.ColumnAt(1, 0, 16 * 7 + 2), 9);
    // The second row, "b\tcd", has its tab stop at its own cell 8.
    ASSERT_EQ(layout.RowStarts(2), (std::vector<int>{0, 20}));
    EXPECT_EQ(layout.X(2, 22), 8 * 7);
    EXPECT_EQ(layout.ColumnAt(2, 1, 8 * 7 + 1), 22);
    EXPECT_EQ(layout.ColumnAt(2, 1, 6 * 7 + 1), 22) << "nearer the tab's end than its start";
    EXPECT_EQ(layout.ColumnAt(2, 1, 3 * 7 + 1), 21) << "nearer the tab's start";
}

} // namespace
