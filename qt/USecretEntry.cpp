#include "USecretEntry.h"

#include "UFirstLine.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

const QChar Bullet(0x2022);

bool Printable(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

} // namespace

TSecretEntry::TSecretEntry(QLineEdit& edit) : QObject(&edit), FEdit(edit) {
    FEdit.installEventFilter(this);
}

void TSecretEntry::SetMasked(bool masked) {
    if (masked == FMasked)
        return;
    FMasked = masked;
    // A password text to assistive technology, so that a screen reader echoes no key typed;
    // the line holds bullets either way.
    FEdit.setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // Readers keep an object's role once they asked for it, and Qt's bridge tells them of no
    // change of role: the line becomes a new object to them, and gets the focus anew, so that
    // the reader asks again (and says "password text").
    if (QAccessibleInterface* line = QAccessible::queryAccessibleInterface(&FEdit)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(line));
        if (FEdit.hasFocus()) {
            QAccessibleEvent focus(&FEdit, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
    if (masked) {
        FSecret = FEdit.text();
        FEdit.setText(QString(FSecret.size(), Bullet));
    } else {
        Clear();
    }
}

QString TSecretEntry::Text() const {
    return FMasked ? FSecret : FEdit.text();
}

// setText, unlike clear(), leaves no undo step: Ctrl+Z must not bring back what was typed.
void TSecretEntry::Clear() {
    FSecret.clear();
    FEdit.setText(QString());
}

void TSecretEntry::Insert(const QString& text) {
    if (FEdit.hasSelectedText())
        FSecret.remove(FEdit.selectionStart(), FEdit.selectedText().size());
    FSecret.insert(FEdit.hasSelectedText() ? FEdit.selectionStart() : FEdit.cursorPosition(), text);
    FEdit.insert(QString(text.size(), Bullet)); // replaces the selection, as the secret did
}

void TSecretEntry::Erase(int from, int to) {
    if (from < 0 || to > FSecret.size() || from >= to)
        return;
    FSecret.remove(from, to - from);
    FEdit.setSelection(from, to - from);
    FEdit.del();
}

bool TSecretEntry::eventFilter(QObject* watched, QEvent* event) {
    if (!FMasked || watched != &FEdit)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return false; // the window submits the line
        const bool selection = FEdit.hasSelectedText();
        const int start = selection ? FEdit.selectionStart() : FEdit.cursorPosition();
        const int end = selection ? start + FEdit.selectedText().size() : start;
        // The word keys take the whole secret before or after the caret: its words are not
        // shown, and the line's own keys would delete bullets the secret keeps.
        if (key->matches(QKeySequence::DeleteStartOfWord)) {
            Erase(selection ? start : 0, end);
            return true;
        }
        if (key->matches(QKeySequence::DeleteEndOfWord) ||
            key->matches(QKeySequence::DeleteEndOfLine)) {
            Erase(start, selection ? end : int(FSecret.size()));
            return true;
        }
        if (key->matches(QKeySequence::DeleteCompleteLine)) {
            Erase(0, int(FSecret.size()));
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            Erase(selection ? start : start - 1, end);
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            Erase(start, selection ? end : end + 1);
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            Insert(TFirstLine::Of(QGuiApplication::clipboard()->text()));
            return true;
        }
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
            return true;
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            Printable(key->text())) {
            Insert(key->text());
            return true;
        }
        return false; // caret keys move over the bullets as over the secret
    }
    case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (!input->commitString().isEmpty())
            Insert(input->commitString());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
