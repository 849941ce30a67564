#include "UMemoText.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoTextTest, LinesAreKeptWithTheirBreaksAndFoundByOffset) {
    TMemoText text;
    for (const char* line : {"one", "", "three\xff"})
        text.Append(line);
    EXPECT_EQ(text.LineCount(), 3u);
    EXPECT_EQ(text.Size(), 4u + 1u + 7u);
    EXPECT_EQ(text.Slice(0, text.Size()), "one\n\nthree\xff\n");
    EXPECT_EQ(text.Line(1), "");
    EXPECT_EQ(text.Line(2), "three\xff");
    const struct {
        std::uint64_t Offset;
        std::size_t Line;
    } cases[] = {{0, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 2}, {11, 2}, {12, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(text.LineAt(c.Offset), c.Line) << c.Offset;
}

TEST(MemoTextTest, ALineAcrossABlockBoundaryReadsBackWhole) {
    TMemoText text;
    text.Append(std::string(TMemoText::BlockSize - 3, 'a'));
    const std::string across = "split\x01\x80 across";
    text.Append(across);
    text.Append(std::string(2 * TMemoText::BlockSize, 'z')); // longer than a block
    EXPECT_EQ(text.Line(1), across);
    EXPECT_EQ(text.At(text.LineStart(1) + 3), 'i');
    EXPECT_EQ(text.LineLength(2), 2 * TMemoText::BlockSize);
    EXPECT_EQ(text.Line(2), std::string(2 * TMemoText::BlockSize, 'z'));
    EXPECT_EQ(text.Size(), 3 * TMemoText::BlockSize - 3 + across.size() + 3);
}

} // namespace
