#pragma once

#include "UMemoText.h"
#include "UTextPattern.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The pane's text as a screen reader walks it: units of text between byte offsets into the
// memo's text store (one byte, one character), read only as far as a question needs. A unit
// starts at a boundary; the document's end is a boundary of every unit but never a unit's start
// (the text ends in a line break).
// - A character is a byte, its line break included.
// - A word is a run of word characters (TMemoModel's), or of other marks, with the spaces after
//   it; a line break is a word of its own, and a line's leading spaces are one.
// - A line and a paragraph are the text's line, its break included: a line as the game sent it,
//   not a row as the pane's width wraps it, so that the unit stays put when the pane is resized
//   and a screen reader says the game's line whole.
// - A page is a view's rows in lines, counted from the first line.
// - The format and the document are the whole text (the pane shows it in one format).
// Every read of the text goes through Read(), which counts the bytes it took.
class TPaneText {
public:
    explicit TPaneText(const TMemoText& text) : FText(text) {}

    std::uint64_t Size() const { return FText.Size(); }
    // Lines a page holds (at least 1).
    void SetPageLines(int lines) { FPageLines = lines > 0 ? lines : 1; }

    // The first boundary after position (Size() at most), and the last before it (0 at least).
    std::uint64_t Next(TTextUnit unit, std::uint64_t position) const;
    std::uint64_t Previous(TTextUnit unit, std::uint64_t position) const;
    // The start of the unit that holds position (the unit before the end, at the end).
    std::uint64_t UnitStart(TTextUnit unit, std::uint64_t position) const;

    // The text from from to to (to - from bytes), at most maxLength characters of it when
    // maxLength is not negative, as the pane shows it: the rule's characters (TAnsiCharset),
    // line breaks as CR LF.
    std::wstring Characters(std::uint64_t from, std::uint64_t to, int maxLength = -1) const;
    // The whole text's characters (DocumentLength() of them, as Characters() gives them) into
    // out, read a block at a time.
    std::size_t DocumentLength() const { return std::size_t(Size() + FText.LineCount()); }
    void Document(wchar_t* out) const;
    // The bytes that show as characters (CR LF or LF a line break); none when the text cannot
    // hold one of them.
    static std::optional<std::string> BytesOf(std::wstring_view characters);
    // Where bytes first stand within [from, to), or last when backward, the letters' case aside
    // when ignoreCase.
    std::optional<std::uint64_t> Find(std::string_view bytes, std::uint64_t from, std::uint64_t to,
                                      bool backward, bool ignoreCase) const;

    // The bytes of the text read so far: what the questions cost, for tests.
    std::uint64_t BytesRead() const { return FBytesRead; }

private:
    std::string Read(std::uint64_t from, std::uint64_t to) const;
    char At(std::uint64_t position) const;
    bool IsWordStart(std::uint64_t position) const;

    const TMemoText& FText;
    int FPageLines = 1;
    mutable std::uint64_t FBytesRead = 0;
};
