#include "UMemoPane.h"

#include "UMemo.h"

void TMemoPane::AppendLine(std::string_view line) {
    FMemo.AppendLine(line);
}
