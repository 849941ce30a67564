#pragma once

#include "UOutputPane.h"

class TMemo;

// The output pane as the log sees it: lines appended at the end of the window's memo.
class TMemoPane : public IOutputPane {
public:
    explicit TMemoPane(TMemo& memo) : FMemo(memo) {}

    // Appends stamp and text as one line at the very end, cancelling any selection, and keeps
    // the end in view. Bytes map one to one onto Latin-1 characters; nothing is taken as markup.
    void AppendLine(std::string_view stamp, std::string_view text) override;

private:
    TMemo& FMemo;
};
