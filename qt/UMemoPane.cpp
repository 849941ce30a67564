#include "UMemoPane.h"

#include "UMemo.h"

void TMemoPane::AppendLine(std::string_view stamp, std::string_view text) {
    FMemo.AppendLine(stamp, text);
    FShown << QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QStringList TMemoPane::TakeShown() {
    return std::exchange(FShown, {});
}
