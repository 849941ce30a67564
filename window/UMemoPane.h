#pragma once

#include "UOutputPane.h"

class QPlainTextEdit;

// The output pane as the log sees it: lines appended at the end of a read-only text widget.
class TMemoPane : public IOutputPane {
public:
    explicit TMemoPane(QPlainTextEdit& memo) : FMemo(memo) {}

    // Appends the line and a line break at the very end, cancelling any selection, and keeps
    // the end in view. Bytes map one to one onto Latin-1 characters; nothing is taken as markup.
    void AppendLine(std::string_view line) override;

private:
    QPlainTextEdit& FMemo;
};
