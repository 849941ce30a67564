#include "UMemoWrap.h"

#include <algorithm>
#include <cmath>

namespace MemoWrap {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// The cell a byte at cell ends at.
int After(char c, int cell) {
    return c == '\t' ? (cell / TabCells + 1) * TabCells : cell + 1;
}

bool HasTab(std::string_view text, int from, int to) {
    return std::find(text.begin() + from, text.begin() + to, '\t') != text.begin() + to;
}

// Where the bytes from start that fit in columns cells end: at least one byte, however wide.
int FitEnd(std::string_view text, int start, int columns) {
    const int n = int(text.size());
    const int plain = std::min(n, start + columns);
    if (!HasTab(text, start, plain))
        return start + columns;
    int fit = start;
    for (int cell = 0; fit < n && After(text[fit], cell) <= columns; ++fit)
        cell = After(text[fit], cell);
    return std::max(fit, start + 1);
}

} // namespace

bool IsAlnum(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
           b == 0xAA || b == 0xB2 || b == 0xB3 || b == 0xB5 || b == 0xB9 || b == 0xBA ||
           (b >= 0xBC && b <= 0xBE) || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

int RowEnd(std::string_view text, int start, int columns) {
    const int n = int(text.size());
    int fit = FitEnd(text, start, columns);
    int trimmed = n;
    while (trimmed > start && IsSpace(text[trimmed - 1]))
        --trimmed;
    if (trimmed <= fit)
        return n;
    if (IsSpace(text[fit])) {
        while (fit < n && IsSpace(text[fit]))
            ++fit;
        return fit;
    }
    for (int b = fit; b > start; --b) {
        const char before = text[b - 1];
        if (IsSpace(before) ||
            (before == '-' && b - 2 >= start && IsAlnum(text[b - 2]) && IsAlnum(text[b])))
            return b;
    }
    return fit;
}

std::vector<int> RowStarts(std::string_view text, int columns) {
    columns = std::max(1, columns);
    std::vector<int> starts{0};
    for (int end = RowEnd(text, 0, columns); end < int(text.size());
         end = RowEnd(text, end, columns))
        starts.push_back(end);
    return starts;
}

int Cell(std::string_view text, int start, int column) {
    if (!HasTab(text, start, column))
        return column - start;
    int cell = 0;
    for (int at = start; at < column; ++at)
        cell = After(text[at], cell);
    return cell;
}

int ColumnAt(std::string_view text, int start, int end, double x) {
    if (!HasTab(text, start, end))
        return start + std::clamp(int(std::lround(x)), 0, end - start);
    int cell = 0;
    for (int at = start; at < end; ++at) {
        const int next = After(text[at], cell);
        if (x < (cell + next) / 2.0)
            return at;
        cell = next;
    }
    return end;
}

std::string Cells(std::string_view row) {
    std::string cells;
    cells.reserve(row.size());
    for (const char c : row) {
        if (c == '\t')
            cells.append(std::size_t(After(c, int(cells.size())) - int(cells.size())), ' ');
        else
            cells += c;
    }
    return cells;
}

} // namespace MemoWrap
