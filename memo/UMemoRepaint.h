#pragma once

#include "UMemoModel.h"

// What a memo owes the screen after appends at the end, gathered into one repaint per turn of
// the event loop: while the view follows the end, the rows already shown move up by a blit of
// what is on the screen and only the rows from the first new one down are drawn; anything else
// (a selection shown, a view that did not follow, a scroll, a wrap, a resize, more new rows than
// the view holds) draws the whole view anew. A caret shown before an append moves up with the
// rows while the append takes the caret to the end: the row it moved to is drawn anew too.
class TMemoRepaint {
public:
    struct TOwed {
        bool Whole = false; // the whole view, moving nothing
        int Scroll = 0;     // rows to move what is shown up by
        int FromRow = -1;   // the first row from the view's top to draw anew; -1: none
        int CaretRow = -1;  // a row above FromRow to draw anew, where a caret was moved; -1: none
    };

    // An append's move. blit: the memo is on the screen, shows no selection and its picture
    // may be moved. caretRow: the view row the caret was drawn on before the append (-1: none).
    // True when this is the first thing owed since the last Take(): the shell queues its flush
    // then.
    bool Appended(const TMemoModel::TAppendMove& move, bool blit, int visibleRows,
                  int caretRow = -1);
    // The whole view is owed. True as for Appended().
    bool All();
    // What is owed for a view of visibleRows, and nothing after.
    TOwed Take(int visibleRows);
    // Whether anything is owed since the last Take().
    bool Owes() const { return FQueued; }

private:
    bool Owe();

    bool FQueued = false;
    bool FWhole = false;
    int FScroll = 0;
    int FFromRow = -1;
    int FCaretRow = -1;
};
