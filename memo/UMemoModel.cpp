/*
 * Keeps the text, the selection and the scroll position of a memo in step. Keys and mouse input
 * become a byte position, which goes through MoveCaret and Select to ScrollTo; scrolling ends in
 * SetTop, which holds the top at or above EndTop and works out anew whether the view follows the
 * end. Rows are not stored but asked of the layout, line by line, as far as a walk needs them. A
 * layout must therefore be set before the first append.
 */
#include "UMemoModel.h"

#include "UMemoWrap.h"

#include <algorithm>

bool TMemoModel::IsWordCharacter(char c) {
    return MemoWrap::IsAlnum(c) || c == '_';
}

TMemoModel::TAppendMove TMemoModel::Append(std::string_view head, std::string_view tail) {
    const TRow oldTop = FTop;
    const bool followed = FAtEnd;
    FText.Append(head, tail);
    FCaret = FAnchor = Size();
    const int added = int(FText.LineCount()) - 1;
    // A full view at the end moves on by the new line's rows; otherwise look from the end.
    const bool full = followed && oldTop != TRow{};
    const int rows = full ? RowsOf(added) : 0;
    FTop = full ? Advance(oldTop, rows) : EndTop();
    FAtEnd = true;
    if (!followed)
        return {};
    // In a view of 10 rows, a new line of 2 rows moves 2 rows up and shows its text from row 8;
    // one of 12 rows moves all 10 and starts at row 0.
    if (full)
        return {true, std::min(rows, FVisibleRows), std::max(0, FVisibleRows - rows)};
    // The view was at the very first row, perhaps not yet filled: with three one-row lines in a
    // view of 10, a fourth moves nothing and appears on row 3.
    return {true, RowsBetween(oldTop, FTop, FVisibleRows),
            RowsBetween(FTop, {added, 0}, FVisibleRows)};
}

void TMemoModel::SetVisibleRows(int rows) {
    FVisibleRows = std::max(1, rows);
    Rewrap();
}

void TMemoModel::Rewrap() {
    if (FAtEnd) {
        FTop = EndTop();
        return;
    }
    // The old row within the line may not exist after wrapping anew, so the view restarts at the
    // line's first row.
    SetTop({FTop.Line, 0});
}

TMemoModel::TRow TMemoModel::EndTop() const {
    int need = FVisibleRows;
    // Walks up from the last line until the view is filled. For 10 rows, a last line of 4 leaves 6
    // to find; a line of 8 above it gives them from its row 2 on.
    for (int line = int(FText.LineCount()) - 1; line >= 0; --line) {
        const int rows = RowsOf(line);
        if (rows >= need)
            return {line, rows - need};
        need -= rows;
    }
    return {};
}

int TMemoModel::RowsBetween(TRow a, TRow b, int cap) const {
    if (FText.LineCount() == 0 || a.Line == b.Line)
        return b.Row - a.Row;
    // Counts the rest of a's line, a's own row included, then whole lines. The cap ends the walk
    // early, so that distant rows don't cost a pass over the text between them.
    int rows = RowsOf(a.Line) - a.Row;
    for (int line = a.Line + 1; line < b.Line && rows < cap; ++line)
        rows += RowsOf(line);
    return std::min(cap, rows + b.Row);
}

TMemoModel::TRow TMemoModel::Advance(TRow from, int rows) const {
    if (FText.LineCount() == 0)
        return {};
    TRow at = from;
    while (rows > 0) {
        const int left = RowsOf(at.Line) - 1 - at.Row;
        if (rows <= left)
            return {at.Line, at.Row + rows};
        if (at.Line + 1 >= int(FText.LineCount()))
            return {at.Line, at.Row + left};
        // The extra 1 is the step onto the next line's first row: 4 rows down from row 1 of a
        // three-row line uses up 2 and leaves 2 to go from there.
        rows -= left + 1;
        at = {at.Line + 1, 0};
    }
    while (rows < 0) {
        if (-rows <= at.Row)
            return {at.Line, at.Row + rows};
        if (at.Line == 0)
            return {};
        rows += at.Row + 1;
        at = {at.Line - 1, RowsOf(at.Line - 1) - 1};
    }
    return at;
}

void TMemoModel::SetTop(TRow top) {
    const TRow end = EndTop();
    // Rows compare by line first and then by row, so the smaller one is the higher in the text.
    FTop = std::min(top, end);
    FAtEnd = FTop == end;
}

namespace {

// Takes the whole rows out of rest + amount (units a row), keeping the part of a row; a turn
// the other way forgets the part left of the last one.
int TakeRows(int& rest, int amount, int unit) {
    if ((rest < 0 && amount > 0) || (rest > 0 && amount < 0))
        rest = 0;
    rest += amount;
    // The division rounds toward zero, so the rest keeps the sign of the turn in both directions.
    const int rows = rest / unit;
    rest -= rows * unit;
    return rows;
}

} // namespace

bool TMemoModel::Press(std::uint64_t position, bool extend, std::int64_t nowMs,
                       std::int64_t intervalMs) {
    const bool triple = FDoubleClicked && nowMs - FDoubleClickMs <= intervalMs;
    // Cleared on every press, so a fourth quick press just moves the caret.
    FDoubleClicked = false;
    if (triple)
        SelectLine(position);
    else
        MoveCaret(position, extend);
    return triple;
}

void TMemoModel::DoubleClick(std::uint64_t position, std::int64_t nowMs) {
    if (Size() == 0)
        return;
    SelectWord(position);
    FDoubleClicked = true;
    FDoubleClickMs = nowMs;
}

int TMemoModel::WheelRows(int delta, int rowsPerNotch) {
    const int rows = rowsPerNotch > 0 ? rowsPerNotch : FVisibleRows;
    // Multiplying before dividing keeps small steps exact: a delta of 40 at 3 rows a notch is 120,
    // one whole row. The sign flips because a positive turn goes up the text.
    return -TakeRows(FWheelRest, delta * rows, WheelNotch);
}

int TMemoModel::WheelPixelRows(int pixels, int rowHeight) {
    return -TakeRows(FPixelRest, pixels, rowHeight > 0 ? rowHeight : 1);
}

void TMemoModel::ScrollRows(int rows) {
    SetTop(Advance(FTop, rows));
}

TMemoModel::TRow TMemoModel::RowOf(std::uint64_t position) const {
    if (FText.LineCount() == 0)
        return {};
    const int line = int(FText.LineAt(std::min(position, Size())));
    // A position past the line's last character, such as the end of the text, counts as the line's
    // end.
    const int column = int(
        std::min<std::uint64_t>(position - LineStart(line), FText.LineLength(std::size_t(line))));
    return {line, FLayout->RowOf(std::size_t(line), column)};
}

int TMemoModel::ViewRowOf(std::uint64_t position) const {
    const TRow row = RowOf(position);
    if (row < FTop)
        return -1;
    const int down = RowsBetween(FTop, row, FVisibleRows);
    return down < FVisibleRows ? down : -1;
}

// The view's bottom row is found by counting rows, not by moving the top: the top cannot pass
// the end's top, the rows below it can.
void TMemoModel::ScrollTo(std::uint64_t position) {
    const TRow row = RowOf(position);
    if (row < FTop)
        SetTop(row);
    else if (RowsBetween(FTop, row, FVisibleRows) >= FVisibleRows)
        SetTop(Advance(row, 1 - FVisibleRows));
}

std::uint64_t TMemoModel::PositionAt(int rowsDown, double x) const {
    if (FText.LineCount() == 0)
        return 0;
    const TRow row = Advance(FTop, rowsDown);
    // Advance stops at the last row, so counting fewer rows than asked for means that the point
    // lies below the text.
    if (rowsDown > 0 && RowsBetween(FTop, row, rowsDown + 1) < rowsDown)
        return Size(); // below the last row
    return LineStart(row.Line) +
           std::uint64_t(FLayout->ColumnAt(std::size_t(row.Line), row.Row, x));
}

void TMemoModel::Select(std::uint64_t anchor, std::uint64_t caret) {
    FAnchor = std::min(anchor, Size());
    FCaret = std::min(caret, Size());
    ScrollTo(FCaret);
}

void TMemoModel::MoveCaret(std::uint64_t position, bool extend) {
    Select(extend ? FAnchor : position, position);
}

void TMemoModel::SelectWord(std::uint64_t position) {
    if (Size() == 0)
        return;
    // The end of the text has no character of its own, so the last one is taken. On a line break
    // the selection stays empty.
    std::uint64_t start = std::min(position, Size() - 1), end = start;
    if (IsWordCharacter(FText.At(start))) {
        while (start > 0 && IsWordCharacter(FText.At(start - 1)))
            --start;
        while (end < Size() && IsWordCharacter(FText.At(end)))
            ++end;
    } else if (FText.At(start) != '\n') {
        ++end;
    }
    Select(start, end);
}

void TMemoModel::SelectLine(std::uint64_t position) {
    if (FText.LineCount() == 0)
        return;
    const std::size_t line = FText.LineAt(std::min(position, Size() - 1));
    const std::uint64_t start = FText.LineStart(line);
    Select(start, start + FText.LineLength(line));
}

std::uint64_t TMemoModel::MovedByRows(std::uint64_t position, int rows) const {
    if (FText.LineCount() == 0)
        return 0;
    const TRow from = RowOf(position);
    const int column = int(position - LineStart(from.Line));
    const double x = FLayout->X(std::size_t(from.Line), column);
    const TRow to = Advance(from, rows);
    // Advance could not move, so the caret is on the first or last row already and goes on to the
    // start or end of the text.
    if (to == from)
        return rows > 0 ? Size() : rows < 0 ? 0 : position;
    return LineStart(to.Line) + std::uint64_t(FLayout->ColumnAt(std::size_t(to.Line), to.Row, x));
}

bool TMemoModel::Key(TMemoKey key, bool shift, bool control) {
    const TRow row = RowOf(FCaret);
    switch (key) {
    case TMemoKey::Left:
        MoveCaret(FCaret > 0 ? FCaret - 1 : 0, shift);
        return true;
    case TMemoKey::Right:
        MoveCaret(std::min(Size(), FCaret + 1), shift);
        return true;
    case TMemoKey::Up:
        MoveCaret(MovedByRows(FCaret, -1), shift);
        return true;
    case TMemoKey::Down:
        MoveCaret(MovedByRows(FCaret, 1), shift);
        return true;
    case TMemoKey::PageUp:
    case TMemoKey::PageDown: {
        const int rows = key == TMemoKey::PageUp ? -FVisibleRows : FVisibleRows;
        // The target is found from the caret's row before the view scrolls. Scrolling by the same
        // number of rows then keeps the caret at its height in the view where the text allows;
        // moving the caret alone would scroll only until its row showed at the edge.
        const std::uint64_t to = MovedByRows(FCaret, rows);
        ScrollRows(rows);
        MoveCaret(to, shift);
        return true;
    }
    case TMemoKey::Home:
        if (control)
            MoveCaret(0, shift);
        else if (FText.LineCount() > 0)
            MoveCaret(LineStart(row.Line) +
                          std::uint64_t(FLayout->RowStart(std::size_t(row.Line), row.Row)),
                      shift);
        return true;
    case TMemoKey::End:
        if (control) {
            MoveCaret(Size(), shift);
        } else if (FText.LineCount() > 0) {
            // A wrapped row ends before the next row's first column, where the caret would
            // stand on the next row.
            const bool wrapped = row.Row + 1 < RowsOf(row.Line);
            const std::uint64_t end =
                wrapped ? std::uint64_t(FLayout->RowStart(std::size_t(row.Line), row.Row + 1) - 1)
                        : FText.LineLength(std::size_t(row.Line));
            MoveCaret(LineStart(row.Line) + end, shift);
        }
        return true;
    }
    return false;
}

void TMemoModel::DragTo(int rowsDown, double x) {
    if (rowsDown < 0)
        ScrollRows(-1);
    else if (rowsDown >= FVisibleRows)
        ScrollRows(1);
    // Runs after the scroll, so that the edge row it is clamped to is the one just brought into
    // view, and the selection grows by a row with each call.
    MoveCaret(PositionAt(std::clamp(rowsDown, 0, FVisibleRows - 1), x), true);
}
