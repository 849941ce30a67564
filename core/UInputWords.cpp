#include "UInputWords.h"

#include <algorithm>

namespace {

bool Space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || static_cast<unsigned char>(c) == 0xA0;
}

// Marks that end a word and make words of their own. Others (an underscore, letters of any
// language) belong to the word they stand in.
bool Separator(char c) {
    return std::string_view(".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").find(c) != std::string_view::npos;
}

} // namespace

std::size_t TInputWords::PreviousStart(std::string_view text, std::size_t caret) {
    std::size_t at = std::min(caret, text.size());
    while (at > 0 && Space(text[at - 1]))
        --at;
    if (at > 0 && Separator(text[at - 1])) {
        while (at > 0 && Separator(text[at - 1]))
            --at;
    } else {
        while (at > 0 && !Space(text[at - 1]) && !Separator(text[at - 1]))
            --at;
    }
    return at;
}

std::size_t TInputWords::NextStart(std::string_view text, std::size_t caret) {
    std::size_t at = std::min(caret, text.size());
    if (at < text.size() && Separator(text[at])) {
        while (at < text.size() && Separator(text[at]))
            ++at;
    } else {
        while (at < text.size() && !Space(text[at]) && !Separator(text[at]))
            ++at;
    }
    while (at < text.size() && Space(text[at]))
        ++at;
    return at;
}
