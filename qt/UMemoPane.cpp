#include "UMemoPane.h"

#include "UMemo.h"

void TMemoPane::AppendLine(std::string_view stamp, std::string_view text) {
    FMemo.AppendLine(stamp, text);
}
