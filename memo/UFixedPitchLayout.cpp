#include "UFixedPitchLayout.h"

#include "UMemoWrap.h"

#include <algorithm>
#include <string>

void TFixedPitchLayout::SetColumns(int columns) {
    FColumns = std::max(1, columns);
}

void TFixedPitchLayout::SetCellWidth(int pixels) {
    FCellWidth = std::max(1, pixels);
}

std::vector<int> TFixedPitchLayout::RowStarts(std::size_t line) const {
    return RowStartsOf(FText.Line(line));
}

std::vector<int> TFixedPitchLayout::RowStartsOf(std::string_view text) const {
    return MemoWrap::RowStarts(text, FColumns);
}

int TFixedPitchLayout::Rows(std::size_t line) const {
    return int(RowStarts(line).size());
}

namespace {

int RowIn(const std::vector<int>& starts, int column) {
    return int(std::upper_bound(starts.begin(), starts.end(), column) - starts.begin()) - 1;
}

} // namespace

int TFixedPitchLayout::RowOf(std::size_t line, int column) const {
    return RowIn(RowStarts(line), column);
}

int TFixedPitchLayout::RowStart(std::size_t line, int row) const {
    const std::vector<int> starts = RowStarts(line);
    return starts[std::size_t(std::clamp(row, 0, int(starts.size()) - 1))];
}

double TFixedPitchLayout::X(std::size_t line, int column) const {
    const std::string text = FText.Line(line);
    const std::vector<int> starts = RowStartsOf(text);
    return double(MemoWrap::Cell(text, starts[std::size_t(RowIn(starts, column))], column)) *
           FCellWidth;
}

int TFixedPitchLayout::ColumnAt(std::size_t line, int row, double x) const {
    const std::string text = FText.Line(line);
    const std::vector<int> starts = RowStartsOf(text);
    row = std::clamp(row, 0, int(starts.size()) - 1);
    const int start = starts[std::size_t(row)];
    const int end = row + 1 < int(starts.size()) ? starts[std::size_t(row) + 1] : int(text.size());
    return MemoWrap::ColumnAt(text, start, end, x / FCellWidth);
}
