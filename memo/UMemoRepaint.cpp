#include "UMemoRepaint.h"

#include <algorithm>

bool TMemoRepaint::Owe() {
    const bool first = !FQueued;
    FQueued = true;
    return first;
}

bool TMemoRepaint::Appended(const TMemoModel::TAppendMove& move, bool blit, int visibleRows,
                            int caretRow) {
    // A second caret in a turn is one row too many to keep.
    if (!move.Followed || !blit || FWhole || FScroll + move.Moved >= visibleRows ||
        (caretRow >= 0 && FCaretRow >= 0))
        return All();
    FScroll += move.Moved;
    // Rows owed from an earlier append moved up with the view, and so did a caret's row, which
    // is gone once it has moved out of the top.
    FFromRow = FFromRow < 0 ? move.FirstNew : std::min(FFromRow - move.Moved, move.FirstNew);
    FFromRow = std::max(0, FFromRow);
    if (FCaretRow >= 0)
        FCaretRow -= move.Moved;
    if (caretRow >= 0)
        FCaretRow = caretRow - move.Moved;
    return Owe();
}

bool TMemoRepaint::All() {
    FWhole = true;
    return Owe();
}

TMemoRepaint::TOwed TMemoRepaint::Take(int visibleRows) {
    TOwed owed{FWhole || FScroll >= visibleRows, FScroll, FFromRow, FCaretRow};
    if (owed.Whole) {
        owed.Scroll = 0;
        owed.FromRow = -1;
    }
    // Drawn with the new rows already, or moved out of the view.
    if (owed.Whole || owed.CaretRow < 0 || (owed.FromRow >= 0 && owed.CaretRow >= owed.FromRow))
        owed.CaretRow = -1;
    FQueued = FWhole = false;
    FScroll = 0;
    FFromRow = FCaretRow = -1;
    return owed;
}
