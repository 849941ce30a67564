#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The text of an output memo: lines appended at the end and never changed, kept as their bytes
// (one byte, one Latin-1 character) each followed by a line break, in blocks of BlockSize, with
// the offset where each line starts. It costs the text itself plus 8 bytes a line (and the
// index's spare capacity); a block's pages cost nothing until text is written into them.
class TMemoText {
public:
    static constexpr std::size_t BlockSize = std::size_t{1} << 20;

    // Appends head and tail as one line, and a line break.
    void Append(std::string_view head, std::string_view tail = {});

    std::size_t LineCount() const { return FStarts.size(); }
    // All of the text, line breaks included.
    std::uint64_t Size() const { return FSize; }
    std::uint64_t LineStart(std::size_t line) const { return FStarts[line]; }
    // The line's length without its line break.
    std::size_t LineLength(std::size_t line) const;
    // The line that holds offset (its line break included); the last line for offset Size().
    // Requires at least one line.
    std::size_t LineAt(std::uint64_t offset) const;
    // count bytes from offset, which must lie within the text.
    std::string Slice(std::uint64_t offset, std::size_t count) const;
    std::string Line(std::size_t line) const { return Slice(LineStart(line), LineLength(line)); }
    char At(std::uint64_t offset) const;

private:
    std::vector<std::unique_ptr<char[]>> FBlocks;
    std::vector<std::uint64_t> FStarts;
    std::uint64_t FSize = 0;
};
