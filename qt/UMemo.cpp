#include "UMemo.h"

#include "UAnsiText.h"
#include "UMemoAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleHints>
#include <QTextOption>
#include <QTimer>

#include <algorithm>

namespace {

// Beyond this many, the laid-out lines are forgotten and laid out again when next shown.
constexpr int MaxLayouts = 2048;

} // namespace

TMemo::TMemo(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so Paint() has to cover every pixel it is
    // asked for, margins and empty rows included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
    setCursor(Qt::IBeamCursor);
    FCanvas = TX11Canvas::Of(*this);
    FModel.SetLayout(*this);
    // Sets the row height that VisibleRows() and RowsDownTo() divide by, and the glyphs that each
    // layout is given.
    FontChanged();
    TMemoAccessible::Install();
}

TMemo::~TMemo() = default;

QString TMemo::TextRange(qint64 from, qint64 to) const {
    from = std::clamp<qint64>(from, 0, Length());
    to = std::clamp<qint64>(to, from, Length());
    const std::string bytes = Lines().Slice(std::uint64_t(from), std::size_t(to - from));
    return AnsiText(bytes);
}

QString TMemo::SelectedText() const {
    return TextRange(qint64(FModel.SelectionStart()), qint64(FModel.SelectionEnd()));
}

void TMemo::AppendLine(std::string_view latin1, std::string_view more) {
    const bool selectionShown = HasSelection();
    const int caretRow = CaretRowShown();
    const qint64 at = Length();
    const TMemoModel::TAppendMove move = FModel.Append(latin1, more);
    // Hidden, the memo owes the screen nothing: shown again, it is painted whole.
    if (isVisible() && FRepaint.Appended(move, !selectionShown, VisibleRows(), caretRow))
        QueueFlush();
    if (QAccessible::isActive()) {
        const QString text = TextRange(at, Length());
        QAccessibleTextInsertEvent inserted(this, int(std::min<qint64>(at, INT_MAX)), text);
        QAccessible::updateAccessibility(&inserted);
        QAccessibleTextCursorEvent caret(this, int(std::min<qint64>(Caret(), INT_MAX)));
        QAccessible::updateAccessibility(&caret);
    }
}

void TMemo::QueueFlush() {
    if (FHeld == 0) { // else the last hold's end flushes
        const auto flush = [this] { Flush(); };
        QMetaObject::invokeMethod(this, flush, Qt::QueuedConnection);
    }
}

// Holds nest by counting. While one is alive, changes are still noted in FRepaint, but no flush is
// queued for them.
TMemo::THeldRepaint::THeldRepaint(TMemo& memo) : FMemo(memo) {
    ++FMemo.FHeld;
}

TMemo::THeldRepaint::~THeldRepaint() {
    // Only the outermost hold flushes, and it does so at once instead of through the event loop;
    // with nothing owed, Flush() returns straight away.
    if (--FMemo.FHeld == 0)
        FMemo.Flush();
}

void TMemo::RepaintAll() {
    if (FRepaint.All())
        QueueFlush();
}

// Covers the side margins but only whole rows in height, so that a scroll moves complete rows.
QRect TMemo::RowsArea() const {
    return {contentsRect().left(), TextArea().top(), contentsRect().width(),
            VisibleRows() * RowHeight()};
}

QRect TMemo::RowOfView(int row) const {
    const QRect rows = RowsArea();
    return {rows.left(), rows.top() + row * RowHeight(), rows.width(), RowHeight()};
}

// The rows shown already move up by a blit; only the rows from the first new one are drawn.
void TMemo::Flush() {
    if (!FRepaint.Owes())
        return; // taken already, by a hold's end or an earlier flush
    const TMemoRepaint::TOwed owed = FRepaint.Take(VisibleRows());
    if (FCanvas) {
        FlushCanvas(owed);
        return;
    }
    if (owed.Whole) {
        update();
        return;
    }
    const QRect rows = RowsArea();
    if (owed.Scroll > 0)
        scroll(0, -owed.Scroll * RowHeight(), rows);
    if (owed.FromRow >= 0)
        update(rows.adjusted(0, owed.FromRow * RowHeight(), 0, 0));
    if (owed.CaretRow >= 0)
        update(RowOfView(owed.CaretRow));
}

void TMemo::FontChanged() {
    // At least 1, because the row height is used as a divisor.
    FRowHeight = std::max(1, QFontMetrics(font()).height());
    FMono = std::make_unique<TMonoGlyphs>(font());
    // The cached layouts were given the address of the old glyphs, so they must go together with
    // them.
    ForgetLayouts();
}

std::shared_ptr<TLineLayout> TMemo::LayoutOf(int line) const {
    if (const auto found = FLayouts.constFind(line); found != FLayouts.constEnd())
        return *found;
    if (FLayouts.size() >= MaxLayouts)
        FLayouts.clear();
    const std::string bytes = Lines().Line(std::size_t(line));
    auto layout =
        std::make_shared<TLineLayout>(bytes, *FMono, std::max(1, TextArea().width()), RowHeight());
    FLayouts.insert(line, layout);
    return layout;
}

void TMemo::ForgetLayouts() {
    FLayouts.clear();
}

int TMemo::RowsOf(int line) const {
    return Layout(line).Rows();
}

QRect TMemo::TextArea() const {
    return contentsRect().adjusted(Margin, Margin, -Margin, -Margin);
}

// A row that fits only in part is not counted: 100 pixels at 16 a row give 6. A memo too low for a
// single row still counts one.
int TMemo::VisibleRows() const {
    return std::max(1, TextArea().height() / RowHeight());
}

bool TMemo::AtEnd() const {
    return FModel.AtEnd();
}

void TMemo::ScrollRows(int rows) {
    FModel.ScrollRows(rows);
    Changed();
}

void TMemo::ScrollTo(qint64 position) {
    // A negative position would turn into a huge one in the unsigned cast.
    FModel.ScrollTo(std::uint64_t(std::max<qint64>(0, position)));
    Changed();
}

int TMemo::RowsDownTo(int y) const {
    const int top = TextArea().top();
    // Integer division rounds towards zero, which would put a point just above the text in row 0.
    // With the top at 4 and rows of 16, y = 3 gives -1, y = 4 gives 0 and y = 20 gives 1.
    return (y - top) / RowHeight() - (y < top ? 1 : 0);
}

qint64 TMemo::PositionAt(QPoint point) const {
    return qint64(FModel.PositionAt(RowsDownTo(point.y()), point.x() - TextArea().left()));
}

QRect TMemo::CharacterRect(qint64 position) const {
    if (position < 0 || position >= Length())
        return {};
    const int down = FModel.ViewRowOf(std::uint64_t(position));
    if (down < 0)
        return {};
    const TMemoModel::TRow row = FModel.RowOf(std::uint64_t(position));
    const int column = int(position - qint64(Lines().LineStart(std::size_t(row.Line))));
    const TLineLayout& layout = Layout(row.Line);
    const int x = int(layout.X(column));
    const int next =
        layout.RowOf(column + 1) == row.Row
            ? int(layout.X(column + 1))
            : x + QFontMetrics(font()).horizontalAdvance(QChar(TAnsiCharset::Character(
                      static_cast<unsigned char>(Lines().At(std::uint64_t(position))))));
    const QRect area = TextArea();
    return {area.left() + x, area.top() + down * RowHeight(), std::max(1, next - x), RowHeight()};
}

// A null engine tells Qt that the memo draws itself, outside Qt's own painting.
QPaintEngine* TMemo::paintEngine() const {
    return FCanvas ? nullptr : QFrame::paintEngine();
}

void TMemo::paintEvent(QPaintEvent* event) {
    // A grab or a print renders the memo through Qt, on the canvas or not.
    if (!FCanvas || redirected(nullptr) || sharedPainter()) {
        QPainter painter(this);
        Paint(painter, event->rect());
        return;
    }
    // A new picture (the first, or after a resize) is drawn whole, whatever Qt asked for.
    const QRect area = FCanvas->Ready(size()) ? event->rect() & rect() : rect();
    if (!KeepCanvas()) {
        update();
        return;
    }
    PaintOnCanvas(area);
    FCanvas->Show(area);
}

// Shown with or without the focus (which the tick takes back to the input line), in the
// inactive colours without it.
QPalette TMemo::RowColours() const {
    QPalette colours = palette();
    colours.setCurrentColorGroup(hasFocus() ? QPalette::Active : QPalette::Inactive);
    return colours;
}

// A selection that starts at the line's end counts as on it, one that ends at its start does not.
bool TMemo::SelectionOn(qint64 start, qint64 end) const {
    return HasSelection() && qint64(FModel.SelectionStart()) <= end &&
           qint64(FModel.SelectionEnd()) > start;
}

// Both ends count, so the caret also shows behind the line's last character.
bool TMemo::CaretOn(qint64 start, qint64 end) const {
    return hasFocus() && Caret() >= start && Caret() <= end;
}

// At the very end the caret is past the last line's break, on no line, and not drawn.
int TMemo::CaretRowShown() const {
    return hasFocus() && Caret() < Length() ? FModel.ViewRowOf(std::uint64_t(Caret())) : -1;
}

void TMemo::Paint(QPainter& painter, const QRect& paint) {
    // The frame is drawn only where it needs to be: most paints are new rows inside it.
    if (!contentsRect().contains(paint)) {
        if (FCanvas) // nothing lies under the memo's own window
            painter.fillRect(paint, palette().window());
        drawFrame(&painter);
    }
    const QRect dirty = paint & contentsRect();
    painter.setClipRect(dirty);
    const QRect area = TextArea();
    // The rows draw their own background across the text's width; the rest is the margins and
    // what lies below the last row.
    const QRegion rowsArea(area.left(), area.top(), area.width(), VisibleRows() * RowHeight());
    for (const QRect& blank : QRegion(dirty) - rowsArea)
        painter.fillRect(blank, palette().base());
    // A top row inside a wrapped line has the line's rows above it, which the top margin hides:
    // the flushes never draw there, so neither may any paint.
    const QRect contents = contentsRect();
    const QRect lines = dirty & QRect(contents.left(), area.top(), contents.width(),
                                      contents.bottom() - area.top() + 1);
    if (lines.isEmpty())
        return;
    painter.setClipRect(lines);
    const QPalette colours = RowColours();
    const qint64 from = qint64(FModel.SelectionStart()), to = qint64(FModel.SelectionEnd());
    const int y =
        ForLinesIn(lines.top(), lines.bottom(),
                   [&](const TLineLayout& layout, int top, qint64 start, qint64 end) {
                       int selFrom = 0, selTo = 0;
                       if (SelectionOn(start, end)) {
                           selFrom = int(std::max(from, start) - start);
                           selTo = int(std::min(to, end) - start);
                       }
                       layout.Draw(painter, QPointF(area.left(), top), area.width(), colours,
                                   selFrom, selTo, CaretOn(start, end) ? int(Caret() - start) : -1);
                   });
    if (y <= lines.bottom()) // rows without text below the last line
        painter.fillRect(QRect(area.left(), y, area.width(), lines.bottom() - y + 1),
                         palette().base());
}

// The rows change with the width or the font: the end stays in view when it was, otherwise
// the top line does.
void TMemo::Rewrap() {
    // Must come first: the model measures lines through the memo and would otherwise count rows
    // wrapped at the old width or font.
    ForgetLayouts();
    FModel.SetVisibleRows(VisibleRows());
    RepaintAll();
}

void TMemo::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Rewrap();
}

void TMemo::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Before Rewrap(), which works out the visible rows from the new row height.
        FontChanged();
        Rewrap();
    }
}

void TMemo::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    RepaintAll(); // the caret and the colours of the focus
}

void TMemo::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    RepaintAll();
}

void TMemo::Select(qint64 anchor, qint64 caret) {
    FModel.Select(std::uint64_t(std::max<qint64>(0, anchor)),
                  std::uint64_t(std::max<qint64>(0, caret)));
    Changed();
}

void TMemo::SelectAll() {
    FModel.SelectAll();
    Changed();
}

void TMemo::Copy() const {
    // Without a selection the clipboard keeps what it had.
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

// Follows each change of selection or scroll position made here; appends report for themselves and
// can get by with a smaller repaint.
void TMemo::Changed() {
    RepaintAll();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent caret(this, int(std::min<qint64>(Caret(), INT_MAX)));
        QAccessible::updateAccessibility(&caret);
    }
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        Copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    static const QHash<int, TMemoKey> keys{
        {Qt::Key_Left, TMemoKey::Left},     {Qt::Key_Right, TMemoKey::Right},
        {Qt::Key_Up, TMemoKey::Up},         {Qt::Key_Down, TMemoKey::Down},
        {Qt::Key_PageUp, TMemoKey::PageUp}, {Qt::Key_PageDown, TMemoKey::PageDown},
        {Qt::Key_Home, TMemoKey::Home},     {Qt::Key_End, TMemoKey::End},
    };
    const auto key = keys.constFind(event->key());
    if (key == keys.constEnd() || !FModel.Key(*key, event->modifiers() & Qt::ShiftModifier,
                                              event->modifiers() & Qt::ControlModifier)) {
        // A key the model does not take is passed on to the parent widget.
        event->ignore();
        return;
    }
    Changed();
}

bool TMemo::Pressed() const {
    return FPressed && (QGuiApplication::mouseButtons() & Qt::LeftButton);
}

void TMemo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    FPressed = true;
    FModel.Press(std::uint64_t(PositionAt(event->position().toPoint())),
                 event->modifiers() & Qt::ShiftModifier, QDateTime::currentMSecsSinceEpoch(),
                 QGuiApplication::styleHints()->mouseDoubleClickInterval());
    Changed();
}

void TMemo::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    // The model gets a row and an x rather than a position, so a drag can point above or below the
    // visible rows.
    FModel.DragTo(RowsDownTo(at.y()), at.x() - TextArea().left());
    Changed();
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FPressed = false;
    // On systems with a primary selection, as on X11, selecting is enough to paste with the middle
    // button; the ordinary clipboard is left alone.
    if (event->button() == Qt::LeftButton && HasSelection() &&
        QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    FModel.DoubleClick(std::uint64_t(PositionAt(event->position().toPoint())),
                       QDateTime::currentMSecsSinceEpoch());
    Changed();
    // Puts the text selected by the double click on the primary selection at once, as the end of a
    // drag does.
    mouseReleaseEvent(event);
}

// A touchpad sends many small steps, in pixels where the system has them and in parts of a
// notch otherwise; the model sums them into rows.
void TMemo::wheelEvent(QWheelEvent* event) {
    const int rows =
        event->pixelDelta().isNull()
            ? FModel.WheelRows(event->angleDelta().y(), QApplication::wheelScrollLines())
            : FModel.WheelPixelRows(event->pixelDelta().y(), RowHeight());
    // Zero means the steps so far do not make up a row. The event is accepted even then, so the
    // parent does not scroll instead.
    if (rows != 0)
        ScrollRows(rows);
    event->accept();
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("&Copy"), this, [this] { Copy(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    QAction* all = menu.addAction(tr("Select All"), this, [this] { SelectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(Length() > 0);
    // Runs its own event loop until the menu closes, so text can still arrive meanwhile. The
    // entries stay enabled or disabled as they were on opening, and Copy() checks for a selection
    // again.
    menu.exec(event->globalPos());
}
