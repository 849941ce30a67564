#include "UPaneText.h"

#include "UAnsiCharset.h"
#include "UMemoModel.h"

#include <algorithm>

namespace {

enum class TKind { Break, Space, Word, Mark };

TKind KindOf(char c) {
    if (c == '\n')
        return TKind::Break;
    if (c == ' ' || c == '\t')
        return TKind::Space;
    return TMemoModel::IsWordCharacter(c) ? TKind::Word : TKind::Mark;
}

// A Windows-1252 letter's small letter, which a search aside of case matches.
char Folded(char c) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return char(b + 0x20);
    if (b == 0x8A || b == 0x8C || b == 0x8E)
        return char(b + 0x10);
    if (b == 0x9F)
        return char(0xFF);
    return c;
}

} // namespace

std::string TPaneText::Read(std::uint64_t from, std::uint64_t to) const {
    FBytesRead += to - from;
    return FText.Slice(from, std::size_t(to - from));
}

char TPaneText::At(std::uint64_t position) const {
    ++FBytesRead;
    return FText.At(position);
}

bool TPaneText::IsWordStart(std::uint64_t position) const {
    if (position == 0 || position >= Size())
        return true;
    const TKind before = KindOf(At(position - 1)), here = KindOf(At(position));
    if (before == TKind::Break)
        return true;
    return here != TKind::Space && here != before;
}

std::uint64_t TPaneText::Next(TTextUnit unit, std::uint64_t position) const {
    const std::uint64_t size = Size();
    if (position >= size)
        return size;
    auto lineStart = [&](std::size_t line) {
        return line < FText.LineCount() ? FText.LineStart(line) : size;
    };
    switch (unit) {
    case TTextUnit::Character:
        return position + 1;
    case TTextUnit::Word: {
        std::uint64_t at = position + 1;
        while (!IsWordStart(at))
            ++at;
        return at;
    }
    case TTextUnit::Line:
    case TTextUnit::Paragraph:
        return lineStart(FText.LineAt(position) + 1);
    case TTextUnit::Page:
        return lineStart((FText.LineAt(position) / std::size_t(FPageLines) + 1) *
                         std::size_t(FPageLines));
    case TTextUnit::Format:
    case TTextUnit::Document:
        break;
    }
    return size;
}

std::uint64_t TPaneText::Previous(TTextUnit unit, std::uint64_t position) const {
    if (position == 0)
        return 0;
    position = std::min(position, Size());
    switch (unit) {
    case TTextUnit::Character:
        return position - 1;
    case TTextUnit::Word: {
        std::uint64_t at = position - 1;
        while (!IsWordStart(at))
            --at;
        return at;
    }
    case TTextUnit::Line:
    case TTextUnit::Paragraph:
        return FText.LineStart(FText.LineAt(position - 1));
    case TTextUnit::Page:
        return FText.LineStart(FText.LineAt(position - 1) / std::size_t(FPageLines) *
                               std::size_t(FPageLines));
    case TTextUnit::Format:
    case TTextUnit::Document:
        break;
    }
    return 0;
}

std::uint64_t TPaneText::UnitStart(TTextUnit unit, std::uint64_t position) const {
    if (Size() == 0)
        return 0;
    return Previous(unit, std::min(position, Size() - 1) + 1);
}

std::wstring TPaneText::Characters(std::uint64_t from, std::uint64_t to, int maxLength) const {
    // A byte is one character or two (a line break): maxLength bytes are enough.
    if (maxLength >= 0)
        to = std::min(to, from + std::uint64_t(maxLength));
    const std::string bytes = Read(from, to);
    std::wstring characters;
    characters.reserve(bytes.size());
    for (const char c : bytes) {
        if (c == '\n')
            characters += L'\r';
        characters += wchar_t(TAnsiCharset::Character(static_cast<unsigned char>(c)));
    }
    if (maxLength >= 0 && characters.size() > std::size_t(maxLength))
        characters.resize(std::size_t(maxLength));
    return characters;
}

void TPaneText::Document(wchar_t* out) const {
    constexpr std::uint64_t Block = 1 << 16;
    for (std::uint64_t at = 0; at < Size(); at += Block) {
        for (const char c : Read(at, std::min(Size(), at + Block))) {
            if (c == '\n')
                *out++ = L'\r';
            *out++ = wchar_t(TAnsiCharset::Character(static_cast<unsigned char>(c)));
        }
    }
}

std::optional<std::string> TPaneText::BytesOf(std::wstring_view characters) {
    std::string bytes;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const wchar_t c = characters[i];
        if (c == L'\r' && i + 1 < characters.size() && characters[i + 1] == L'\n')
            continue; // the break's CR: the LF stands for both
        const char byte = TAnsiCharset::Byte(char32_t(c));
        if (byte == '?' && c != L'?')
            return std::nullopt;
        bytes += byte;
    }
    return bytes;
}

std::optional<std::uint64_t> TPaneText::Find(std::string_view bytes, std::uint64_t from,
                                             std::uint64_t to, bool backward,
                                             bool ignoreCase) const {
    if (bytes.empty() || bytes.size() > to - from)
        return std::nullopt;
    std::string haystack = Read(from, to), needle(bytes);
    if (ignoreCase) {
        std::transform(haystack.begin(), haystack.end(), haystack.begin(), Folded);
        std::transform(needle.begin(), needle.end(), needle.begin(), Folded);
    }
    const std::size_t at = backward ? haystack.rfind(needle) : haystack.find(needle);
    if (at == std::string::npos)
        return std::nullopt;
    return from + at;
}
