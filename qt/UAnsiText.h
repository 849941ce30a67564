#pragma once

#include "UAnsiCharset.h"

#include <QString>

#include <string>
#include <string_view>

// The game's bytes as Qt's text and back, by the program's one character rule (TAnsiCharset):
// what the pane shows is what a screen reader is told, what the clipboard takes, and what the
// input line sends for what was typed.
inline QString AnsiText(std::string_view bytes) {
    const std::u16string characters = TAnsiCharset::Characters(bytes);
    return QString::fromUtf16(characters.data(), qsizetype(characters.size()));
}

inline std::string AnsiBytes(const QString& text) {
    return TAnsiCharset::Bytes(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   std::size_t(text.size())));
}
