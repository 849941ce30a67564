#include "UMemoPane.h"

#include "UMemo.h"

void TMemoPane::AppendLine(std::string_view stamp, std::string_view text) {
    FMemo.AppendLine(stamp, text);
    // Trimmed by half a list at a time, so that a pane nobody takes from pays little for it.
    if (FShown.size() >= 2 * MaxShown)
        FShown.remove(0, FShown.size() - MaxShown);
    FShown << QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QStringList TMemoPane::TakeShown() {
    QStringList shown = std::exchange(FShown, {});
    if (shown.size() > MaxShown)
        shown.remove(0, shown.size() - MaxShown);
    return shown;
}
