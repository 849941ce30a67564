#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// The input line while the server asks for a password. What is typed is kept here and the line
// itself holds one bullet per character, so neither the screen nor assistive technology ever
// has the secret (Qt's own password mode hands the typed characters to assistive technology).
// Typing, Backspace, Delete, the caret keys and pasting the clipboard's first line work as usual;
// the word and line keys (Ctrl+Backspace, Ctrl+Delete, Ctrl+K, Ctrl+U) take everything before or
// after the caret, since the secret's words are not shown; copy, cut, undo, drag and drop, the
// context menu and X's middle-button paste are off meanwhile.
class TSecretEntry : public QObject {
public:
    explicit TSecretEntry(QLineEdit& edit);

    // On: what the line holds becomes the secret and shows as bullets. Off: the secret is
    // forgotten and the line cleared, so that it never shows in the clear.
    void SetMasked(bool masked);
    bool Masked() const { return FMasked; }
    // What the player typed: the secret while masked, else the line's text.
    QString Text() const;
    // Empties the line (and the secret), with nothing for undo to bring back.
    void Clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Insert(const QString& text);
    void Erase(int from, int to);

    QLineEdit& FEdit;
    QString FSecret;
    bool FMasked = false;
};
