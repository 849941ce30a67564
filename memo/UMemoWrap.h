#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where a memo's line stands in the cells of a fixed-pitch font, and how it wraps into rows of
// a number of columns (cells): the same in every shell's memo. Every byte takes one cell but a
// tab, which moves to the next multiple of TabCells cells from its row's start. A row ends at a
// word boundary (after spaces or tabs, which hang past the width, or after an inner hyphen), or
// anywhere in a word wider than the row.
namespace MemoWrap {

inline constexpr int TabCells = 8;

// Whether a Latin-1 byte is a letter or a digit.
bool IsAlnum(char c);
// Where a row starting at start ends when at most columns cells fit.
int RowEnd(std::string_view text, int start, int columns);
// Where each row of text starts; one row (starting at 0) for an empty line.
std::vector<int> RowStarts(std::string_view text, int columns);

// The cells from a row's start to column, on the row of text that starts at start.
int Cell(std::string_view text, int start, int column);
// The column of the row [start, end) of text whose left edge is nearest to x, in cells from the
// row's start (a tie goes to the later one).
int ColumnAt(std::string_view text, int start, int end, double x);
// A row's bytes as the cells they fill: each byte itself, a tab as the spaces to its stop.
std::string Cells(std::string_view row);

} // namespace MemoWrap
