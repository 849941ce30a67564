#pragma once

#include "IMemoLayout.h"
#include "UMemoText.h"

#include <compare>
#include <cstdint>
#include <string_view>

// The keys a memo moves its caret with.
enum class TMemoKey { Left, Right, Up, Down, PageUp, PageDown, Home, End };

// What a memo shows and where, whatever toolkit draws it: the text, the caret and the anchor of
// the selection, the row at the top of the view and whether the view follows the end. Both
// programs' memos paint from it and forward their input to it, so they behave alike:
// - an append puts the caret at the end, cancelling a selection, and brings the end into view;
// - Left and Right move by a character, Up and Down by a row (keeping the caret's x), Page Up
//   and Down by a view of rows, Home and End to the row's ends, with Ctrl to the text's ends;
//   Shift extends the selection instead;
// - a double click selects a word (letters, digits and '_') or the one other character, a
//   triple click the line without its break;
// - a drag past the view's top or bottom scrolls by a row;
// - the wheel, and a touchpad's small steps, scroll by as much as they are worth.
// Positions are byte offsets into the text, where every line ends in '\n'. Rows are counted
// from the top of the view.
class TMemoModel {
public:
    struct TRow {
        int Line = 0;
        int Row = 0;
        auto operator<=>(const TRow&) const = default;
    };
    // How the view moved for an append, when it was following the end: the rows shown that
    // moved up (at most a view), and the first row of the view that shows new text.
    struct TAppendMove {
        bool Followed = false;
        int Moved = 0;
        int FirstNew = 0;
    };

    // The layout is the shell's, for the text that the model owns (Text()).
    TMemoModel() = default;
    void SetLayout(const IMemoLayout& layout) { FLayout = &layout; }

    const TMemoText& Text() const { return FText; }
    std::uint64_t Size() const { return FText.Size(); }

    // Appends head and tail as one line.
    TAppendMove Append(std::string_view head, std::string_view tail = {});

    // The rows the view shows (at least 1). The rows moved: the end stays in view when it was,
    // else the top line does.
    void SetVisibleRows(int rows);
    int VisibleRows() const { return FVisibleRows; }
    void Rewrap();

    std::uint64_t Caret() const { return FCaret; }
    std::uint64_t Anchor() const { return FAnchor; }
    bool HasSelection() const { return FCaret != FAnchor; }
    std::uint64_t SelectionStart() const { return FCaret < FAnchor ? FCaret : FAnchor; }
    std::uint64_t SelectionEnd() const { return FCaret < FAnchor ? FAnchor : FCaret; }
    // Selects from anchor to caret (clamped to the text) and brings the caret into view.
    void Select(std::uint64_t anchor, std::uint64_t caret);
    void SelectAll() { Select(0, Size()); }
    // The caret to position, keeping the anchor when extending.
    void MoveCaret(std::uint64_t position, bool extend);
    void SelectWord(std::uint64_t position);
    void SelectLine(std::uint64_t position);
    // A key with its modifiers; false when the memo has no use for it.
    bool Key(TMemoKey key, bool shift, bool control);
    // The mouse dragged with its button down to x on rowsDown.
    void DragTo(int rowsDown, double x);
    // The left button pressed at position at nowMs (any clock of milliseconds), where the
    // system's double-click time is intervalMs: a press soon after a double click selects the
    // line (a triple click; true), any other moves the caret there (extending: the selection).
    bool Press(std::uint64_t position, bool extend, std::int64_t nowMs, std::int64_t intervalMs);
    // The system's double click at position: selects the word there.
    void DoubleClick(std::uint64_t position, std::int64_t nowMs);

    TRow Top() const { return FTop; }
    // Whether the last row is in view.
    bool AtEnd() const { return FAtEnd; }
    // Scrolls by rows (negative: up), within the text.
    void ScrollRows(int rows);
    // The rows the wheel scrolls by (negative: up) for a turn of delta, where a notch is
    // WheelNotch and a touchpad's or a smooth wheel's step is a part of one (positive: away
    // from the player, up the text), at rowsPerNotch rows a notch (a view of rows for 0 or
    // less). The parts are summed until they make a row, so that many small steps scroll as far
    // as the notches they add up to; a turn the other way starts the sum anew.
    int WheelRows(int delta, int rowsPerNotch);
    // The same for a scroll the system gives in pixels (a touchpad's), in rows of rowHeight.
    int WheelPixelRows(int pixels, int rowHeight);
    static constexpr int WheelNotch = 120;

    // Scrolls as little as brings position's row into view.
    void ScrollTo(std::uint64_t position);

    // The position nearest to x on rowsDown (negative: above the view); the end of the text
    // below the last row.
    std::uint64_t PositionAt(int rowsDown, double x) const;
    // The row position stands on, and its row in the view (-1 when out of view).
    TRow RowOf(std::uint64_t position) const;
    int ViewRowOf(std::uint64_t position) const;
    // The row rows away from from, stopping at the first and the last row.
    TRow Advance(TRow from, int rows) const;
    // Rows from a to b (b not before a), counting no further than cap.
    int RowsBetween(TRow a, TRow b, int cap) const;
    // The top row that shows the last row at the bottom (or the first row when all fits).
    TRow EndTop() const;

    // Whether a Latin-1 byte belongs to a word.
    static bool IsWordCharacter(char c);

private:
    int RowsOf(int line) const { return FLayout->Rows(std::size_t(line)); }
    std::uint64_t LineStart(int line) const { return FText.LineStart(std::size_t(line)); }
    void SetTop(TRow top);
    std::uint64_t MovedByRows(std::uint64_t position, int rows) const;

    TMemoText FText;
    const IMemoLayout* FLayout = nullptr;
    int FVisibleRows = 1;
    TRow FTop;
    bool FAtEnd = true; // FTop is EndTop()
    std::uint64_t FCaret = 0, FAnchor = 0;
    int FWheelRest = 0;          // a wheel's turn short of a row, in rows times WheelNotch
    int FPixelRest = 0;          // a touchpad's scroll short of a row, in pixels
    bool FDoubleClicked = false; // a double click came last, at FDoubleClickMs
    std::int64_t FDoubleClickMs = 0;
};
