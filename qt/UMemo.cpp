#include "UMemo.h"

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

bool IsWordCharacter(char c) {
    const QChar ch = QChar::fromLatin1(c);
    return ch.isLetterOrNumber() || ch == u'_';
}

} // namespace

TMemo::TMemo(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
    setCursor(Qt::IBeamCursor);
    FontChanged();
    TMemoAccessible::Install();
}

TMemo::~TMemo() = default;

QString TMemo::TextRange(qint64 from, qint64 to) const {
    from = std::clamp<qint64>(from, 0, Length());
    to = std::clamp<qint64>(to, from, Length());
    const std::string bytes = FText.Slice(std::uint64_t(from), std::size_t(to - from));
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

QString TMemo::SelectedText() const {
    return TextRange(std::min(FCaret, FAnchor), std::max(FCaret, FAnchor));
}

void TMemo::AppendLine(std::string_view latin1) {
    const bool following = FAtEnd && isVisible();
    const bool selectionShown = HasSelection() && hasFocus();
    const TRow oldTop = FTop;
    const qint64 at = Length();
    FText.Append(latin1);
    FCaret = FAnchor = Length();
    const int line = int(FText.LineCount()) - 1;
    // A full view at the end moves on by the new line's rows; otherwise look from the end.
    const bool full = FAtEnd && oldTop != TRow{};
    const int visible = VisibleRows();
    const int rows = full ? RowsOf(line) : 0;
    FTop = full ? Advance(oldTop, rows) : EndTop();
    FAtEnd = true;
    if (!following || selectionShown || FPendingScroll >= visible) {
        RepaintAll();
    } else {
        const int moved = full ? std::min(rows, visible) : RowsBetween(oldTop, FTop, visible);
        const int firstNew =
            full ? std::max(0, visible - rows) : RowsBetween(FTop, {line, 0}, visible);
        FPendingScroll += moved;
        FPendingFromRow =
            FPendingFromRow < 0 ? firstNew : std::min(FPendingFromRow - moved, firstNew);
        FPendingFromRow = std::max(0, FPendingFromRow);
        QueueFlush();
    }
    if (QAccessible::isActive()) {
        const QString text = TextRange(at, Length());
        QAccessibleTextInsertEvent inserted(this, int(std::min<qint64>(at, INT_MAX)), text);
        QAccessible::updateAccessibility(&inserted);
        QAccessibleTextCursorEvent caret(this, int(std::min<qint64>(FCaret, INT_MAX)));
        QAccessible::updateAccessibility(&caret);
    }
}

void TMemo::QueueFlush() {
    if (FFlushQueued)
        return;
    FFlushQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { Flush(); }, Qt::QueuedConnection);
}

void TMemo::RepaintAll() {
    FPendingScroll = VisibleRows();
    update();
    QueueFlush();
}

// The rows shown already move up by a blit; only the rows below the first new one are drawn.
void TMemo::Flush() {
    FFlushQueued = false;
    const QRect rows(contentsRect().left(), TextArea().top(), contentsRect().width(),
                     VisibleRows() * RowHeight());
    if (FPendingScroll < VisibleRows() && FPendingFromRow >= 0) {
        if (FPendingScroll > 0)
            scroll(0, -FPendingScroll * RowHeight(), rows);
        update(rows.adjusted(0, FPendingFromRow * RowHeight(), 0, 0));
    }
    FPendingScroll = 0;
    FPendingFromRow = -1;
}

void TMemo::FontChanged() {
    FRowHeight = std::max(1, QFontMetrics(font()).height());
    FMono = std::make_unique<TMonoGlyphs>(font());
    ForgetLayouts();
}

std::shared_ptr<TLineLayout> TMemo::LayoutOf(int line) const {
    if (const auto found = FLayouts.constFind(line); found != FLayouts.constEnd())
        return *found;
    if (FLayouts.size() >= MaxLayouts)
        FLayouts.clear();
    const std::string bytes = FText.Line(std::size_t(line));
    auto layout = std::make_shared<TLineLayout>(bytes, font(), FMono.get(),
                                                std::max(1, TextArea().width()), RowHeight());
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

int TMemo::VisibleRows() const {
    return std::max(1, TextArea().height() / RowHeight());
}

TMemo::TRow TMemo::EndTop() const {
    int need = VisibleRows();
    for (int line = int(FText.LineCount()) - 1; line >= 0; --line) {
        const int rows = RowsOf(line);
        if (rows >= need)
            return {line, rows - need};
        need -= rows;
    }
    return {};
}

bool TMemo::AtEnd() const {
    return FAtEnd;
}

int TMemo::RowsBetween(TRow a, TRow b, int cap) const {
    if (FText.LineCount() == 0 || a.Line == b.Line)
        return b.Row - a.Row;
    int rows = RowsOf(a.Line) - a.Row;
    for (int line = a.Line + 1; line < b.Line && rows < cap; ++line)
        rows += RowsOf(line);
    return std::min(cap, rows + b.Row);
}

TMemo::TRow TMemo::Advance(TRow from, int rows) const {
    if (FText.LineCount() == 0)
        return {};
    TRow at = from;
    while (rows > 0) {
        const int left = RowsOf(at.Line) - 1 - at.Row;
        if (rows <= left)
            return {at.Line, at.Row + rows};
        if (at.Line + 1 >= int(FText.LineCount()))
            return {at.Line, at.Row + left};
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

void TMemo::SetTop(TRow top) {
    const TRow end = EndTop();
    if (std::tie(top.Line, top.Row) > std::tie(end.Line, end.Row))
        top = end;
    FAtEnd = top == end;
    if (top == FTop)
        return;
    FTop = top;
    RepaintAll();
}

void TMemo::ScrollRows(int rows) {
    SetTop(Advance(FTop, rows));
}

TMemo::TRow TMemo::RowOf(qint64 position) const {
    if (FText.LineCount() == 0)
        return {};
    const int line = int(FText.LineAt(std::uint64_t(std::clamp<qint64>(position, 0, Length()))));
    const int column = int(position - qint64(FText.LineStart(std::size_t(line))));
    return {line, Layout(line).RowOf(std::min(column, int(FText.LineLength(std::size_t(line)))))};
}

void TMemo::ScrollTo(qint64 position) {
    const TRow row = RowOf(position);
    if (std::tie(row.Line, row.Row) < std::tie(FTop.Line, FTop.Row))
        SetTop(row);
    else if (RowsBetween(FTop, row, VisibleRows()) >= VisibleRows())
        SetTop(Advance(row, 1 - VisibleRows()));
}

qint64 TMemo::PositionAt(QPoint point) const {
    if (FText.LineCount() == 0)
        return 0;
    const QRect area = TextArea();
    const int rowsDown = (point.y() - area.top()) / RowHeight() - (point.y() < area.top() ? 1 : 0);
    const TRow row = Advance(FTop, rowsDown);
    if (rowsDown > 0 && RowsBetween(FTop, row, rowsDown + 1) < rowsDown)
        return Length(); // below the last row
    const int column = Layout(row.Line).ColumnAt(row.Row, point.x() - area.left());
    return qint64(FText.LineStart(std::size_t(row.Line))) + column;
}

QRect TMemo::CharacterRect(qint64 position) const {
    if (position < 0 || position >= Length())
        return {};
    const TRow row = RowOf(position);
    if (std::tie(row.Line, row.Row) < std::tie(FTop.Line, FTop.Row))
        return {};
    const int down = RowsBetween(FTop, row, VisibleRows());
    if (down >= VisibleRows())
        return {};
    const int column = int(position - qint64(FText.LineStart(std::size_t(row.Line))));
    const TLineLayout& layout = Layout(row.Line);
    const int x = int(layout.X(column));
    const int next = layout.RowOf(column + 1) == row.Row
                         ? int(layout.X(column + 1))
                         : x + QFontMetrics(font()).horizontalAdvance(
                                   QChar::fromLatin1(FText.At(std::uint64_t(position))));
    const QRect area = TextArea();
    return {area.left() + x, area.top() + down * RowHeight(), std::max(1, next - x), RowHeight()};
}

void TMemo::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect dirty = event->rect() & contentsRect();
    painter.setClipRect(dirty);
    const QRect area = TextArea();
    // The rows draw their own background across the text's width; the rest is the margins and
    // what lies below the last row.
    const QRegion rowsArea(area.left(), area.top(), area.width(), VisibleRows() * RowHeight());
    for (const QRect& blank : QRegion(dirty) - rowsArea)
        painter.fillRect(blank, palette().base());
    const bool showSelection = hasFocus() && HasSelection();
    const qint64 from = std::min(FCaret, FAnchor), to = std::max(FCaret, FAnchor);
    int y = area.top() - FTop.Row * RowHeight();
    int line = FTop.Line;
    for (; line < int(FText.LineCount()) && y <= dirty.bottom(); ++line) {
        const auto layout = LayoutOf(line); // held: a later line may clear the cache
        const int height = layout->Rows() * RowHeight();
        if (y + height > dirty.top()) {
            const qint64 start = qint64(FText.LineStart(std::size_t(line)));
            const qint64 end = start + qint64(FText.LineLength(std::size_t(line)));
            int selFrom = 0, selTo = 0;
            if (showSelection && from <= end && to > start) {
                selFrom = int(std::max(from, start) - start);
                selTo = int(std::min(to, end) - start);
            }
            const bool caret = hasFocus() && FCaret >= start && FCaret <= end;
            layout->Draw(painter, QPointF(area.left(), y), area.width(), palette(), selFrom, selTo,
                         caret ? int(FCaret - start) : -1);
        }
        y += height;
    }
    if (y <= dirty.bottom()) // rows without text below the last line
        painter.fillRect(QRect(area.left(), y, area.width(), dirty.bottom() - y + 1),
                         palette().base());
}

// The rows change with the width or the font: the end stays in view when it was, otherwise
// the top line does.
void TMemo::Rewrap() {
    const bool following = FAtEnd;
    ForgetLayouts();
    FTop = following ? EndTop() : TRow{FTop.Line, 0};
    SetTop(FTop);
    RepaintAll();
}

void TMemo::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Rewrap();
}

void TMemo::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FontChanged();
        Rewrap();
    }
}

void TMemo::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    update();
}

void TMemo::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    update();
}

void TMemo::Select(qint64 anchor, qint64 caret) {
    FAnchor = std::clamp<qint64>(anchor, 0, Length());
    FCaret = std::clamp<qint64>(caret, 0, Length());
    ScrollTo(FCaret);
    SelectionChanged();
}

void TMemo::SelectAll() {
    Select(0, Length());
}

void TMemo::Copy() const {
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

void TMemo::SelectionChanged() {
    update();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent caret(this, int(std::min<qint64>(FCaret, INT_MAX)));
        QAccessible::updateAccessibility(&caret);
    }
}

void TMemo::MoveCaret(qint64 caret, bool select) {
    Select(select ? FAnchor : caret, caret);
}

qint64 TMemo::MovedByRows(qint64 position, int rows) const {
    if (FText.LineCount() == 0)
        return 0;
    const TRow from = RowOf(position);
    const int column = int(position - qint64(FText.LineStart(std::size_t(from.Line))));
    const qreal x = Layout(from.Line).X(column);
    const TRow to = Advance(from, rows);
    if (rows > 0 && to == from)
        return Length();
    if (rows < 0 && to == from)
        return 0;
    return qint64(FText.LineStart(std::size_t(to.Line))) + Layout(to.Line).ColumnAt(to.Row, x);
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
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const TRow row = RowOf(FCaret);
    switch (event->key()) {
    case Qt::Key_Left:
        MoveCaret(std::max<qint64>(0, FCaret - 1), shift);
        break;
    case Qt::Key_Right:
        MoveCaret(std::min(Length(), FCaret + 1), shift);
        break;
    case Qt::Key_Up:
        MoveCaret(MovedByRows(FCaret, -1), shift);
        break;
    case Qt::Key_Down:
        MoveCaret(MovedByRows(FCaret, 1), shift);
        break;
    case Qt::Key_PageUp:
        ScrollRows(-VisibleRows());
        MoveCaret(MovedByRows(FCaret, -VisibleRows()), shift);
        break;
    case Qt::Key_PageDown:
        ScrollRows(VisibleRows());
        MoveCaret(MovedByRows(FCaret, VisibleRows()), shift);
        break;
    case Qt::Key_Home:
        if (control) {
            MoveCaret(0, shift);
        } else if (FText.LineCount() > 0) {
            MoveCaret(qint64(FText.LineStart(std::size_t(row.Line))) +
                          Layout(row.Line).RowStart(row.Row),
                      shift);
        }
        break;
    case Qt::Key_End:
        if (control) {
            MoveCaret(Length(), shift);
        } else if (FText.LineCount() > 0) {
            const TLineLayout& layout = Layout(row.Line);
            const int end = layout.RowStart(row.Row) + layout.RowLength(row.Row);
            const bool wrapped = row.Row + 1 < RowsOf(row.Line);
            MoveCaret(qint64(FText.LineStart(std::size_t(row.Line))) + end - (wrapped ? 1 : 0),
                      shift);
        }
        break;
    default:
        event->ignore();
        return;
    }
}

void TMemo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const qint64 at = PositionAt(event->position().toPoint());
    const bool triple =
        FClickAt >= 0 && QDateTime::currentMSecsSinceEpoch() - FDoubleClickTime <
                             QGuiApplication::styleHints()->mouseDoubleClickInterval();
    FClickAt = -1;
    if (triple && FText.LineCount() > 0) {
        const int line = int(FText.LineAt(std::uint64_t(std::min(at, Length() - 1))));
        const qint64 start = qint64(FText.LineStart(std::size_t(line)));
        Select(start, start + qint64(FText.LineLength(std::size_t(line))));
        return;
    }
    MoveCaret(at, event->modifiers() & Qt::ShiftModifier);
}

void TMemo::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    if (at.y() < TextArea().top())
        ScrollRows(-1);
    else if (at.y() > TextArea().bottom())
        ScrollRows(1);
    MoveCaret(PositionAt(at), true);
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && HasSelection() &&
        QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || Length() == 0)
        return;
    qint64 start = std::min(PositionAt(event->position().toPoint()), Length() - 1);
    qint64 end = start;
    if (IsWordCharacter(FText.At(std::uint64_t(start)))) {
        while (start > 0 && IsWordCharacter(FText.At(std::uint64_t(start - 1))))
            --start;
        while (end < Length() && IsWordCharacter(FText.At(std::uint64_t(end))))
            ++end;
    } else if (FText.At(std::uint64_t(start)) != '\n') {
        ++end;
    }
    Select(start, end);
    FClickAt = start;
    FDoubleClickTime = QDateTime::currentMSecsSinceEpoch();
    mouseReleaseEvent(event);
}

void TMemo::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    ScrollRows(-steps * QApplication::wheelScrollLines());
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
    menu.exec(event->globalPos());
}
