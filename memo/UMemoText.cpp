/*
 * Keeps the lines as one continuous stream of bytes cut into equal blocks, so an offset divided by
 * the block size gives the block and the remainder the place in it. Append() records a line's
 * start before writing, and the lookups work from those starts and the total size.
 */
#include "UMemoText.h"

#include <algorithm>
#include <cstring>

void TMemoText::Append(std::string_view head, std::string_view tail) {
    FStarts.push_back(FSize);
    auto put = [this](const char* data, std::size_t count) {
        while (count > 0) {
            const std::size_t used = FSize % BlockSize;
            // A block is added only when the stream stands exactly on a block edge; a line longer
            // than the room left carries on in the next one.
            if (used == 0 && FSize / BlockSize == FBlocks.size())
                FBlocks.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
            const std::size_t n = std::min(count, BlockSize - used);
            std::memcpy(FBlocks[FSize / BlockSize].get() + used, data, n);
            FSize += n;
            data += n;
            count -= n;
        }
    };
    put(head.data(), head.size());
    put(tail.data(), tail.size());
    put("\n", 1);
}

std::size_t TMemoText::LineLength(std::size_t line) const {
    const std::uint64_t end = line + 1 < FStarts.size() ? FStarts[line + 1] : FSize;
    return static_cast<std::size_t>(end - FStarts[line] - 1);
}

std::size_t TMemoText::LineAt(std::uint64_t offset) const {
    const auto after = std::upper_bound(FStarts.begin(), FStarts.end(), offset);
    return static_cast<std::size_t>(after - FStarts.begin()) - 1;
}

std::string TMemoText::Slice(std::uint64_t offset, std::size_t count) const {
    std::string out(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        const std::size_t used = at % BlockSize;
        const std::size_t n = std::min(count - done, BlockSize - used);
        std::memcpy(out.data() + done, FBlocks[at / BlockSize].get() + used, n);
        done += n;
    }
    return out;
}

char TMemoText::At(std::uint64_t offset) const {
    return FBlocks[offset / BlockSize][offset % BlockSize];
}
