/*
 * Answers assistive technology's questions about a TMemo through Qt's text interface. Install()
 * registers a factory that wraps a memo in a TMemoAccessible, which holds no text or caret of its
 * own and reads both from the memo. Reading by character, word or line goes through Unit(), which
 * finds a unit's bounds; the methods for the text at, before and after an offset build on it. Qt's
 * offsets are int while the memo's are qint64.
 */
#include "UMemoAccessible.h"

#include "UMemo.h"

#include <algorithm>
#include <climits>

namespace {

QAccessibleInterface* MemoFactory(const QString&, QObject* object) {
    if (auto* memo = qobject_cast<TMemo*>(object))
        return new TMemoAccessible(memo);
    return nullptr;
}

bool IsWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

TMemoAccessible::TMemoAccessible(TMemo* memo)
    : QAccessibleWidget(memo, QAccessible::EditableText) {}

void TMemoAccessible::Install() {
    // The static's initialiser runs on the first call only, so later calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(MemoFactory);
        return true;
    }();
    (void)installed;
}

TMemo* TMemoAccessible::Memo() const {
    return static_cast<TMemo*>(widget());
}

void* TMemoAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Qt turns the void pointer back into a QAccessibleTextInterface, so it must point at that
    // base; a plain this would point at the QAccessibleWidget part.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TMemoAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

// The zeros stand for a wrong index or no selection. The caret precedes the anchor after selecting
// backwards, hence the sorting: anchor 12 and caret 5 give 5 to 12.
void TMemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !Memo()->HasSelection())
        return;
    *startOffset = int(std::min(Memo()->Caret(), Memo()->Anchor()));
    *endOffset = int(std::max(Memo()->Caret(), Memo()->Anchor()));
}

int TMemoAccessible::selectionCount() const {
    return Memo()->HasSelection() ? 1 : 0;
}

// The memo has one selection, so this replaces it; endOffset becomes the caret.
void TMemoAccessible::addSelection(int startOffset, int endOffset) {
    Memo()->Select(startOffset, endOffset);
}

void TMemoAccessible::removeSelection(int) {
    Memo()->Select(Memo()->Caret(), Memo()->Caret());
}

void TMemoAccessible::setSelection(int, int startOffset, int endOffset) {
    Memo()->Select(startOffset, endOffset);
}

int TMemoAccessible::cursorPosition() const {
    return int(std::min<qint64>(Memo()->Caret(), INT_MAX));
}

void TMemoAccessible::setCursorPosition(int position) {
    Memo()->Select(position, position);
}

QString TMemoAccessible::text(int startOffset, int endOffset) const {
    return Memo()->TextRange(startOffset, endOffset);
}

int TMemoAccessible::characterCount() const {
    return int(std::min<qint64>(Memo()->Length(), INT_MAX));
}

void TMemoAccessible::Unit(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const {
    const TMemo* memo = Memo();
    const int length = characterCount();
    offset = std::clamp(offset, 0, length);
    switch (type) {
    case QAccessible::CharBoundary:
        *start = offset;
        *end = std::min(length, offset + 1);
        return;
    case QAccessible::WordBoundary: {
        // A word and the non-word characters after it, as Qt's own text controls report it.
        const QString around = memo->TextRange(std::max(0, offset - 256), offset + 256);
        // The window bounds the cost in a huge text, and cuts a word that reaches beyond it. s and
        // e index the window, so base is added back at the end: offset 1000 gives base 744 and s
        // 256.
        const int base = std::max(0, offset - 256);
        int s = offset - base, e = s;
        // In "foo bar", offset 1 takes s to 0 and e to 3, then the last loop takes e past the
        // space to 4.
        while (s > 0 && IsWordCharacter(around[s - 1]))
            --s;
        while (e < around.size() && IsWordCharacter(around[e]))
            ++e;
        while (e < around.size() && !IsWordCharacter(around[e]))
            ++e;
        *start = base + s;
        *end = base + e;
        return;
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary: {
        // Every line ends in a break, so the offset at the very end is on no line and gets an
        // empty unit.
        if (length == 0 || offset == length) {
            *start = *end = length;
            return;
        }
        const TMemoText& lines = memo->Lines();
        const std::size_t line = lines.LineAt(std::uint64_t(offset));
        *start = int(lines.LineStart(line));
        *end = *start + int(lines.LineLength(line)) + 1; // with its line break
        return;
    }
    case QAccessible::NoBoundary:
        *start = 0;
        *end = length;
        return;
    }
}

QString TMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                      int* startOffset, int* endOffset) const {
    Unit(offset, boundaryType, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString TMemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const {
    int start = 0, end = 0;
    Unit(offset, boundaryType, &start, &end);
    if (start == 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString TMemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    int start = 0, end = 0;
    Unit(offset, boundaryType, &start, &end);
    if (end >= characterCount()) {
        *startOffset = *endOffset = characterCount();
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

QRect TMemoAccessible::characterRect(int offset) const {
    const QRect local = Memo()->CharacterRect(offset);
    // Empty means out of view, so it is returned as null before any mapping to the screen.
    return local.isEmpty() ? QRect() : QRect(Memo()->mapToGlobal(local.topLeft()), local.size());
}

int TMemoAccessible::offsetAtPoint(const QPoint& point) const {
    return int(std::min<qint64>(Memo()->PositionAt(Memo()->mapFromGlobal(point)), INT_MAX));
}

void TMemoAccessible::scrollToSubstring(int startIndex, int) {
    Memo()->ScrollTo(startIndex);
}

QString TMemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    (void)offset;
    return {};
}
