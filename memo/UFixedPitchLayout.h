#pragma once

#include "IMemoLayout.h"
#include "UMemoText.h"

#include <string_view>
#include <vector>

// Lines of a fixed-pitch font laid out by counting cells (MemoWrap): rows wrap by the memo's
// wrap rule at a number of columns, and a column stands at its cell's left edge, a tab's stop
// included.
class TFixedPitchLayout : public IMemoLayout {
public:
    explicit TFixedPitchLayout(const TMemoText& text) : FText(text) {}

    // The row width in cells, and one cell's width in pixels (both at least 1).
    void SetColumns(int columns);
    void SetCellWidth(int pixels);
    int Columns() const { return FColumns; }
    int CellWidth() const { return FCellWidth; }

    // Where each row of the line starts; of a line's text at hand, the same.
    std::vector<int> RowStarts(std::size_t line) const;
    std::vector<int> RowStartsOf(std::string_view text) const;

    int Rows(std::size_t line) const override;
    int RowOf(std::size_t line, int column) const override;
    int RowStart(std::size_t line, int row) const override;
    double X(std::size_t line, int column) const override;
    int ColumnAt(std::size_t line, int row, double x) const override;

private:
    const TMemoText& FText;
    int FColumns = 80;
    int FCellWidth = 1;
};
