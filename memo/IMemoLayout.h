#pragma once

#include <cstddef>

// How a memo's lines stand in rows at the memo's current width, as the toolkit that draws them
// lays them out. Columns are byte offsets into a line; x is in pixels from the text's left edge.
class IMemoLayout {
public:
    virtual ~IMemoLayout() = default;

    // The rows the line takes (at least one).
    virtual int Rows(std::size_t line) const = 0;
    // The row that shows column (the line's length: its last row).
    virtual int RowOf(std::size_t line, int column) const = 0;
    // The column a row starts at.
    virtual int RowStart(std::size_t line, int row) const = 0;
    // Where column stands on its row.
    virtual double X(std::size_t line, int column) const = 0;
    // The column nearest to x on row.
    virtual int ColumnAt(std::size_t line, int row, double x) const = 0;
};
