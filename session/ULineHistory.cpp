#include "ULineHistory.h"

void TLineHistory::Add(const std::string& line) {
    if (FLines.empty() || FLines.back() != line)
        FLines.push_back(line);
    if (FLines.size() > Kept)
        FLines.pop_front();
    FShown = FLines.size();
}

std::optional<std::string> TLineHistory::Older() {
    if (FShown == 0)
        return std::nullopt;
    return FLines[--FShown];
}

std::optional<std::string> TLineHistory::Newer() {
    if (FShown >= FLines.size())
        return std::nullopt;
    ++FShown;
    return FShown == FLines.size() ? std::string() : FLines[FShown];
}
