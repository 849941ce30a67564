#pragma once

#include "UMemoText.h"
#include "UOutputPane.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The Windows program's output memo: a read-only pane of lines appended at the end, kept as
// their bytes (TMemoText: about one byte of memory per byte of text), wrapped at the pane's
// width in a fixed-pitch font and laid out only for the rows in view, so that an append and a
// repaint cost the same however much is kept. No scroll bars; the user selects with the mouse
// (drag, double click for a word, triple click for a line) or, with the focus, with Shift and
// the arrow and page keys; Ctrl+A, Ctrl+C and a context menu with Copy and Select All; the
// selection shows only while the memo has the focus. The wheel scrolls it; Page Up and Down and
// Ctrl+Home and End scroll while it has the focus. WM_GETTEXT gives its text with CR LF breaks,
// as an edit control's would be. It is also the pane the log appends to.
class TWin32Memo : public IOutputPane {
public:
    static constexpr const char* ClassName = "TMemo";
    static constexpr int Margin = 2;

    // Makes the memo as a child of parent, with a sunken border.
    TWin32Memo(HWND parent, HINSTANCE instance);
    ~TWin32Memo() override;
    TWin32Memo(const TWin32Memo&) = delete;
    TWin32Memo& operator=(const TWin32Memo&) = delete;

    HWND Handle() const { return FHandle; }
    void SetFont(HFONT font);

    // Appends line and a line break at the very end: the caret goes to the end, cancelling a
    // selection, and the end comes into view. Repaints once, when the messages waiting ran.
    void AppendLine(std::string_view latin1) override;

    const TMemoText& Lines() const { return FText; }
    std::uint64_t Caret() const { return FCaret; }
    std::uint64_t Anchor() const { return FAnchor; }
    std::string SelectedText() const; // with CR LF breaks
    void Select(std::uint64_t anchor, std::uint64_t caret);
    void SelectAll() { Select(0, FText.Size()); }
    void Copy() const;
    bool AtEnd() const;
    int TopLine() const { return FTop.Line; }
    void ScrollRows(int rows);
    // The rows a line takes at the current width.
    int RowsOf(int line) const;
    // The position nearest to a point in the memo's client coordinates.
    std::uint64_t PositionAt(POINT point) const;

private:
    struct TRow {
        int Line = 0;
        int Row = 0;
        bool operator==(const TRow&) const = default;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    std::vector<int> StartsOf(int line) const;
    int Columns() const;
    int VisibleRows() const;
    TRow EndTop() const;
    // One row down or up; false, leaving r alone, at the last or the first row.
    bool NextRow(TRow& r) const;
    bool PreviousRow(TRow& r) const;
    TRow Advance(TRow from, int rows) const;
    TRow RowOf(std::uint64_t position) const;
    void ScrollTo(std::uint64_t position);
    void MoveCaret(std::uint64_t caret, bool select);
    void Paint(HDC dc);
    void Key(UINT key);
    void ContextMenu(POINT screen);
    std::string Text(std::uint64_t from, std::uint64_t to) const; // with CR LF breaks
    void SetTop(TRow top);
    void FollowEnd();
    void Changed();

    HWND FHandle = nullptr;
    HFONT FFont = nullptr;
    int FCellWidth = 8, FRowHeight = 16;
    TMemoText FText;
    TRow FTop;
    bool FAtEnd = true; // the last row was in view when the view last moved
    std::uint64_t FCaret = 0, FAnchor = 0;
    bool FDragging = false;
    // A click soon after a double click is a triple click.
    DWORD FLastDoubleClick = 0;
    bool FDoubleClicked = false;
};
