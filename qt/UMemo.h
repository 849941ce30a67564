#pragma once

#include "UMemoLayout.h"
#include "UMemoText.h"

#include <QFrame>
#include <QHash>

#include <memory>
#include <string_view>

// A read-only memo of lines that grow at the end only: the program's output pane. It keeps
// every line for its lifetime at about one byte of memory per character (see TMemoText) and
// lays out only the lines it shows, so appending, painting and scrolling cost the same however
// much it holds. Lines wrap at the memo's width, at a word boundary or anywhere in a word that
// is wider; there are no scroll bars.
//
// Positions are character offsets into Text(), where every line ends in '\n'. The caret and the
// selection follow the mouse (drag, double click for a word, triple click for a line) and, while
// the memo has the focus, the keyboard (arrows, Home, End, Page Up and Down, with Shift to
// select; Ctrl+A, Ctrl+C); the selection shows only while the memo has the focus. The mouse
// wheel scrolls, and so do Page Up and Down and Ctrl+Home and End. Every byte is a Latin-1
// character; nothing is markup.
class TMemo : public QFrame {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);
    ~TMemo() override;

    // Appends line and a line break at the very end: the caret goes to the end, cancelling a
    // selection, and the end comes into view. Repaints once per turn of the event loop, moving
    // the rows already shown and drawing only the new ones.
    void AppendLine(std::string_view latin1);

    const TMemoText& Lines() const { return FText; }
    qint64 Length() const { return qint64(FText.Size()); }
    // The text between two positions, and all of it.
    QString TextRange(qint64 from, qint64 to) const;
    QString Text() const { return TextRange(0, Length()); }

    qint64 Caret() const { return FCaret; }
    qint64 Anchor() const { return FAnchor; }
    bool HasSelection() const { return FCaret != FAnchor; }
    QString SelectedText() const;
    // Selects from anchor to caret (clamped to the text) and brings the caret into view.
    void Select(qint64 anchor, qint64 caret);
    void SelectAll();
    // Puts the selection on the clipboard.
    void Copy() const;

    // Whether the last row is in view; the first line in view.
    bool AtEnd() const;
    int TopLine() const { return FTop.Line; }
    // Scrolls by rows (negative: up), within the text.
    void ScrollRows(int rows);
    // Scrolls as little as brings position's row into view.
    void ScrollTo(qint64 position);
    // The rows a line takes at the current width.
    int RowsOf(int line) const;
    // The position nearest to point (in the memo's coordinates).
    qint64 PositionAt(QPoint point) const;
    // Where position's character stands, in the memo's coordinates; empty when out of view.
    QRect CharacterRect(qint64 position) const;

    static constexpr int Margin = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct TRow {
        int Line = 0;
        int Row = 0;
        bool operator==(const TRow&) const = default;
    };

    std::shared_ptr<TLineLayout> LayoutOf(int line) const;
    TLineLayout& Layout(int line) const { return *LayoutOf(line); }
    void FontChanged();
    void Rewrap();
    void ForgetLayouts();
    QRect TextArea() const;
    int RowHeight() const { return FRowHeight; }
    int VisibleRows() const;
    // The top row that shows the last row at the bottom (or the first row when all fits).
    TRow EndTop() const;
    // Rows from a to b (b after a), counting no further than cap.
    int RowsBetween(TRow a, TRow b, int cap) const;
    TRow Advance(TRow from, int rows) const;
    TRow RowOf(qint64 position) const;
    void SetTop(TRow top);
    void MoveCaret(qint64 caret, bool select);
    qint64 MovedByRows(qint64 position, int rows) const;
    void Flush();
    void QueueFlush();
    // Draws everything anew at the next paint, moving nothing.
    void RepaintAll();
    void SelectionChanged();

    TMemoText FText;
    mutable QHash<int, std::shared_ptr<TLineLayout>> FLayouts;
    std::unique_ptr<TMonoGlyphs> FMono;
    int FRowHeight = 1;
    TRow FTop;
    bool FAtEnd = true; // FTop is EndTop(): the last row is in view
    qint64 FCaret = 0, FAnchor = 0;
    // What one turn of the event loop owes the screen after appends at the end.
    int FPendingScroll = 0;   // rows to move the shown rows up by
    int FPendingFromRow = -1; // first row (from the top of the view) to draw anew; -1 none
    bool FFlushQueued = false;
    qint64 FClickAt = -1; // where a double click was, for a triple click
    qint64 FDoubleClickTime = 0;
};
