#pragma once

#include <QValidator>

// Keeps the input line to one line, however text reaches it: a paste (Ctrl+V, Shift+Insert, the
// context menu), X's middle-button paste or a drop takes what was inserted up to its first
// line break (CR or LF) and leaves the rest out, as the Windows edit control does with a paste.
// A line break inside a command would be a second command to the server.
class TFirstLine : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& text, int& caret) const override;
    // The text up to its first line break.
    static QString Of(const QString& text);
};
