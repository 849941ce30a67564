#pragma once

#include "UDesign.h"
#include "UFixedPitchLayout.h"
#include "UMemoModel.h"
#include "UMemoRepaint.h"
#include "UOutputPane.h"
#include "UPaneProvider.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The Windows program's output memo: a read-only pane of lines appended at the end, kept as
// their bytes (TMemoText: about one byte of memory per byte of text), wrapped at the pane's
// width in a fixed-pitch font and laid out only for the rows in view, so that an append and a
// repaint cost the same however much is kept. No scroll bars. The caret, the selection and the
// view are TMemoModel's, as in the Linux program's memo: the user selects with the mouse (drag,
// double click for a word, triple click for a line) or, with the focus, with Shift and the
// arrow and page keys; Ctrl+A, Ctrl+C and a context menu with Copy and Select All; the selection
// shows whether or not the memo has the focus. The wheel (a touchpad's small steps too) scrolls
// it by the system's lines a notch.
// WM_GETTEXT gives its text with CR LF breaks, as an edit control's would be. It is also the
// pane the log appends to.
class TWin32Memo : public IOutputPane {
public:
    static constexpr const char* ClassName = "TMemo";
    static constexpr int Margin = Design::MemoMargin;

    // Makes the memo as a child of parent, with a sunken border.
    TWin32Memo(HWND parent, HINSTANCE instance);
    ~TWin32Memo() override;
    TWin32Memo(const TWin32Memo&) = delete;
    TWin32Memo& operator=(const TWin32Memo&) = delete;

    HWND Handle() const { return FHandle; }
    void SetFont(HFONT font);

    // Appends a line (stamp and text as one) and a line break at the very end: the caret goes
    // to the end, cancelling a selection, and the end comes into view. Repaints once, when the
    // messages waiting ran, moving the rows already shown and drawing only the new ones.
    void AppendLine(std::string_view stamp, std::string_view text) override;
    void AppendLine(std::string_view line) { AppendLine(line, {}); }

    const TMemoText& Lines() const { return FModel.Text(); }
    std::uint64_t Caret() const { return FModel.Caret(); }
    std::uint64_t Anchor() const { return FModel.Anchor(); }
    bool HasSelection() const { return FModel.HasSelection(); }
    // Whether the left button, pressed in the memo, is held (a drag is selecting). The drag ends
    // at the button's release, or when the memo loses the mouse or the keyboard to another
    // window (a box that opens, a switch to another program), whose release it would not hear.
    bool Dragging() const { return FDragging; }
    std::string SelectedText() const; // with CR LF breaks
    void Select(std::uint64_t anchor, std::uint64_t caret);
    void SelectAll() { Select(0, Lines().Size()); }
    void Copy() const;
    bool AtEnd() const { return FModel.AtEnd(); }
    int TopLine() const { return FModel.Top().Line; }
    void ScrollRows(int rows);
    // The rows a line takes at the current width.
    int RowsOf(int line) const { return FLayout.Rows(std::size_t(line)); }
    // The position nearest to a point in the memo's client coordinates.
    std::uint64_t PositionAt(POINT point) const;
    // Text of the memo's (bytes, one a character) as the characters the pane shows: UTF-16 by
    // the character rule (TAnsiCharset), whatever the system's code page.
    static std::wstring Wide(std::string_view text);
    // Puts the bytes' characters on the clipboard as Unicode text, for owner; true when it took
    // them. A clipboard another program holds keeps what it has.
    static bool PutOnClipboard(HWND owner, std::string_view text);
    // The memo to UI Automation, where the system has it; else null.
    IRawElementProviderSimple* Automation() const { return FAutomation; }
    // What UI Automation's ranges read: the view, the rows and the row height in pixels.
    const TMemoModel& Model() const { return FModel; }
    const TFixedPitchLayout& Layout() const { return FLayout; }
    int RowHeight() const { return FRowHeight; }
    // Scrolls as little as brings position's row into view.
    void ScrollTo(std::uint64_t position);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    // The text area's columns and rows follow the client size and the font.
    void Resized();
    // The view rows from the text's top to y (negative above it).
    int RowsDownTo(int y) const;
    void Paint(HDC dc, const RECT& invalid);
    void EndDrag();
    bool Key(UINT key);
    void Wheel(int delta);
    void ContextMenu(POINT screen);
    std::string Text(std::uint64_t from, std::uint64_t to) const; // with CR LF breaks
    // Everything is drawn anew at the next paint, moving nothing.
    void Changed();
    void QueueFlush();
    // What the turn's appends owe the screen: a blit of the rows shown, the new rows invalid.
    void Flush();

    HWND FHandle = nullptr;
    TPaneProvider* FAutomation = nullptr; // one reference, released with the window
    HFONT FFont = nullptr;
    int FRowHeight = 16;
    TMemoModel FModel;
    TMemoRepaint FRepaint;
    TFixedPitchLayout FLayout{FModel.Text()};
    bool FDragging = false;
    // A click soon after a double click is a triple click.
};
