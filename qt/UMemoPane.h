#pragma once

#include "UOutputPane.h"

#include <QStringList>

class TMemo;

// The output pane as the log sees it: lines appended at the end of the window's memo. It keeps
// the text of the lines shown (without their stamps) until they are taken, for the screen
// reader's announcement: at most the newest MaxShown, as many as a tick's 1024 bytes can make,
// so a pane whose lines nobody takes does not grow a second copy of the text.
class TMemoPane : public IOutputPane {
public:
    explicit TMemoPane(TMemo& memo) : FMemo(memo) {}

    // Appends stamp and text as one line at the very end, cancelling any selection, and keeps
    // the end in view. Bytes map one to one onto Latin-1 characters; nothing is taken as markup.
    void AppendLine(std::string_view stamp, std::string_view text) override;

    static constexpr qsizetype MaxShown = 1024;

    // The texts of the lines appended since the last call (the newest MaxShown), oldest first.
    QStringList TakeShown();

private:
    TMemo& FMemo;
    QStringList FShown;
};
