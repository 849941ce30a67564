#pragma once

#include <string_view>
#include <vector>

// How a memo's line wraps into rows at a number of columns of a fixed-pitch font: at a word
// boundary (after spaces, which hang past the width, or after an inner hyphen), or anywhere in
// a word wider than the row. The same in every shell's memo.
namespace MemoWrap {

// Whether a Latin-1 byte is a letter or a digit.
bool IsAlnum(char c);
// Where a row starting at start ends when at most columns fit.
int RowEnd(std::string_view text, int start, int columns);
// Where each row of text starts; one row (starting at 0) for an empty line.
std::vector<int> RowStarts(std::string_view text, int columns);

} // namespace MemoWrap
