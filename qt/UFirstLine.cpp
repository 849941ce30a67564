#include "UFirstLine.h"

#include <QRegularExpression>

namespace {

qsizetype LineBreak(const QString& text, qsizetype from = 0) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]"));
    return text.indexOf(breaks, from);
}

} // namespace

QString TFirstLine::Of(const QString& text) {
    return text.left(LineBreak(text)); // all of it without a break
}

// An insertion leaves the caret after what it inserted: what lies between the first break and
// the caret is the inserted text's other lines, which go; the text after the caret was the
// line's before. A break after the caret (text set whole) ends the line there.
QValidator::State TFirstLine::validate(QString& text, int& caret) const {
    for (qsizetype at = LineBreak(text); at >= 0; at = LineBreak(text, at)) {
        if (at < caret) {
            text.remove(at, caret - at);
            caret = int(at);
        } else {
            text.truncate(at);
        }
    }
    return Acceptable;
}
