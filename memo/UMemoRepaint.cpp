/*
 * Merges the appends of one turn into a single debt: rows to scroll by and a first row to draw, or
 * the whole view once a blit can't serve. Take() hands the debt over and clears it.
 */
#include "UMemoRepaint.h"

#include <algorithm>

bool TMemoRepaint::Owe() {
    const bool first = !FQueued;
    FQueued = true;
    return first;
}

bool TMemoRepaint::Appended(const TMemoModel::TAppendMove& move, bool blit, int visibleRows) {
    if (!move.Followed || !blit || FWhole || FScroll + move.Moved >= visibleRows)
        return All();
    FScroll += move.Moved;
    // Rows owed from an earlier append moved up with the view.
    FFromRow = FFromRow < 0 ? move.FirstNew : std::min(FFromRow - move.Moved, move.FirstNew);
    // Rows owed earlier may have left the top: row 2 moved up by 5 gives -3, so drawing starts at
    // 0.
    FFromRow = std::max(0, FFromRow);
    return Owe();
}

bool TMemoRepaint::All() {
    FWhole = true;
    return Owe();
}

TMemoRepaint::TOwed TMemoRepaint::Take(int visibleRows) {
    TOwed owed{FWhole || FScroll >= visibleRows, FScroll, FFromRow};
    if (owed.Whole) {
        owed.Scroll = 0;
        owed.FromRow = -1;
    }
    FQueued = FWhole = false;
    FScroll = 0;
    FFromRow = -1;
    return owed;
}
