#include "UMemoWrap.h"

#include <algorithm>

namespace MemoWrap {
namespace {

bool IsSpace(char c) {
    return c == ' ';
}

} // namespace

bool IsAlnum(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
           b == 0xAA || b == 0xB2 || b == 0xB3 || b == 0xB5 || b == 0xB9 || b == 0xBA ||
           (b >= 0xBC && b <= 0xBE) || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

int RowEnd(std::string_view text, int start, int columns) {
    const int n = int(text.size());
    int fit = start + columns;
    int trimmed = n;
    while (trimmed > start && IsSpace(text[trimmed - 1]))
        --trimmed;
    if (trimmed <= fit)
        return n;
    if (IsSpace(text[fit])) {
        while (fit < n && IsSpace(text[fit]))
            ++fit;
        return fit;
    }
    for (int b = fit; b > start; --b) {
        const char before = text[b - 1];
        if (IsSpace(before) ||
            (before == '-' && b - 2 >= start && IsAlnum(text[b - 2]) && IsAlnum(text[b])))
            return b;
    }
    return fit;
}

std::vector<int> RowStarts(std::string_view text, int columns) {
    columns = std::max(1, columns);
    std::vector<int> starts{0};
    for (int end = RowEnd(text, 0, columns); end < int(text.size());
         end = RowEnd(text, end, columns))
        starts.push_back(end);
    return starts;
}

} // namespace MemoWrap
