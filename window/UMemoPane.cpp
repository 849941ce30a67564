/*
 * Adds text to the widget through a separate document cursor.
 */
#include "UMemoPane.h"

#include <QPlainTextEdit>
#include <QTextCursor>

void TMemoPane::AppendLine(std::string_view line) {
    QTextCursor cursor(FMemo.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromLatin1(line.data(), qsizetype(line.size())));
    cursor.insertBlock();
    // ensureCursorVisible scrolls to the widget's own cursor, so this comes first.
    FMemo.setTextCursor(cursor);
    FMemo.ensureCursorVisible();
}
