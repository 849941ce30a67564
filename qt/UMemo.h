#pragma once

#include "IMemoLayout.h"
#include "UDesign.h"
#include "UMemoLayout.h"
#include "UMemoModel.h"
#include "UMemoRepaint.h"
#include "UX11Canvas.h"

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
// Positions are character offsets into Text(), where every line ends in '\n'. The caret, the
// selection and the view are TMemoModel's, which the Windows memo shares: they follow the mouse
// (drag, double click for a word, triple click for a line) and, while the memo has the focus,
// the keyboard (arrows, Home, End, Page Up and Down, with Shift to select; Ctrl+A, Ctrl+C); the
// selection shows whether or not the memo has the focus. The mouse wheel scrolls by the
// desktop's lines a notch, and a touchpad's small steps by what they are worth. Every byte is
// one cell of the font showing its character (TAnsiCharset), a control byte too, but a tab,
// which moves to the next multiple of eight cells (MemoWrap, as in the Windows memo); nothing
// is markup.
class TMemo : public QFrame, private IMemoLayout {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);
    ~TMemo() override;

    // Appends a line (latin1 and more, as one) and a line break at the very end: the caret goes to
    // the end, cancelling a selection, and the end comes into view. Repaints once per turn of the
    // event loop, moving the rows already shown and drawing only the new ones.
    void AppendLine(std::string_view latin1, std::string_view more = {});

    // While one is held, appends owe their repaint to its end instead of the next turn of the
    // event loop: a tick's lines are drawn as it ends, without a turn of their own.
    class THeldRepaint {
    public:
        explicit THeldRepaint(TMemo& memo);
        ~THeldRepaint();
        THeldRepaint(const THeldRepaint&) = delete;
        THeldRepaint& operator=(const THeldRepaint&) = delete;

    private:
        TMemo& FMemo;
    };

    const TMemoText& Lines() const { return FModel.Text(); }
    qint64 Length() const { return qint64(FModel.Size()); }
    // The text between two positions, and all of it.
    QString TextRange(qint64 from, qint64 to) const;
    QString Text() const { return TextRange(0, Length()); }

    qint64 Caret() const { return qint64(FModel.Caret()); }
    qint64 Anchor() const { return qint64(FModel.Anchor()); }
    bool HasSelection() const { return FModel.HasSelection(); }
    // Whether the left button, pressed in the memo, is held (a drag is selecting). A release
    // the memo never saw (a box opened during the drag took it) ends the drag too.
    bool Pressed() const;
    QString SelectedText() const;
    // Selects from anchor to caret (clamped to the text) and brings the caret into view.
    void Select(qint64 anchor, qint64 caret);
    void SelectAll();
    // Puts the selection on the clipboard.
    void Copy() const;

    // Whether the last row is in view; the first line in view.
    bool AtEnd() const;
    int TopLine() const { return FModel.Top().Line; }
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

    static constexpr int Margin = Design::MemoMargin;

protected:
    QPaintEngine* paintEngine() const override;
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
    // IMemoLayout: the lines as laid out for painting.
    int Rows(std::size_t line) const override { return Layout(int(line)).Rows(); }
    int RowOf(std::size_t line, int column) const override {
        return Layout(int(line)).RowOf(column);
    }
    int RowStart(std::size_t line, int row) const override {
        return Layout(int(line)).RowStart(row);
    }
    double X(std::size_t line, int column) const override { return Layout(int(line)).X(column); }
    int ColumnAt(std::size_t line, int row, double x) const override {
        return Layout(int(line)).ColumnAt(row, x);
    }

    std::shared_ptr<TLineLayout> LayoutOf(int line) const;
    TLineLayout& Layout(int line) const { return *LayoutOf(line); }
    void FontChanged();
    void Rewrap();
    void ForgetLayouts();
    QRect TextArea() const;
    int RowHeight() const { return FRowHeight; }
    int VisibleRows() const;
    // The view rows from the text area's top to y (negative above it).
    int RowsDownTo(int y) const;
    // The colours the rows are drawn in: the inactive ones without the focus.
    QPalette RowColours() const;
    // Whether the line from start to end shows part of the selection, or the caret.
    bool SelectionOn(qint64 start, qint64 end) const;
    bool CaretOn(qint64 start, qint64 end) const;
    // The view row the caret is drawn on; -1 when it is drawn on none.
    int CaretRowShown() const;
    // Calls each(layout, y, start, end) for the lines in view that cross the rows from y top to
    // bottom, from the top down; returns the y just under the last line it reached.
    template <class Each> int ForLinesIn(int top, int bottom, Each each) const;
    void Flush();
    void QueueFlush();
    // Draws dirty (the memo's coordinates) with painter, which paints the memo from its top-left.
    void Paint(QPainter& painter, const QRect& dirty);
    // The view's whole rows across the contents' width: what a flush moves and draws in.
    QRect RowsArea() const;
    // One of those rows, counted from the view's top.
    QRect RowOfView(int row) const;
    // On X11, the memo's picture on the server: a turn's new rows are drawn there as glyph
    // cells; anything else is drawn by Paint() and put there.
    void FlushCanvas(const TMemoRepaint::TOwed& owed);
    void DrawRowsOnCanvas(const QRect& area);
    void PaintOnCanvas(const QRect& area);
    // False, and the canvas gone for Qt's painting, when the window refused it.
    bool KeepCanvas();
    void DrawCells(const QImage& atlas, std::string_view text, QPoint at, int width);
    // Draws everything anew at the next paint, moving nothing.
    void RepaintAll();
    // The model moved the caret, the selection or the view.
    void Changed();

    TMemoModel FModel;
    mutable QHash<int, std::shared_ptr<TLineLayout>> FLayouts;
    std::unique_ptr<TMonoGlyphs> FMono;
    int FRowHeight = 1;
    TMemoRepaint FRepaint;               // what one turn of the event loop owes the screen
    std::unique_ptr<TX11Canvas> FCanvas; // on X11 only
    bool FPressed = false;
    int FHeld = 0; // THeldRepaints open
};

template <class Each> int TMemo::ForLinesIn(int top, int bottom, Each each) const {
    int y = TextArea().top() - FModel.Top().Row * RowHeight();
    for (int line = FModel.Top().Line; line < int(Lines().LineCount()) && y <= bottom; ++line) {
        const auto layout = LayoutOf(line); // held: a later line may clear the cache
        const int height = layout->Rows() * RowHeight();
        if (y + height > top) {
            const qint64 start = qint64(Lines().LineStart(std::size_t(line)));
            each(*layout, y, start, start + qint64(Lines().LineLength(std::size_t(line))));
        }
        y += height;
    }
    return y;
}
