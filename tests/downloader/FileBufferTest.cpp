#include <gtest/gtest.h>

#include <cstdint>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "downloader/FileBuffer.h"

namespace {

std::vector<char> Pattern(size_t size, int seed) {
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + static_cast<size_t>(seed));
    }
    return bytes;
}

TEST(FileBuffer, ReturnsWhatWasWrittenAtEveryWrapPosition) {
    constexpr uint32_t kSize = 61;
    FileBuffer ring(kSize);
    for (uint32_t start = 0; start < kSize; ++start) {
        for (uint32_t length = 0; length <= kSize; length += 5) {
            ASSERT_TRUE(ring.Reset(ring.WriteIndex() + start));
            const std::vector<char> in = Pattern(length, static_cast<int>(start));
            ASSERT_EQ(ring.WriteData(in.data(), length), length);
            EXPECT_EQ(ring.DataSize(), length);
            EXPECT_EQ(ring.FreeSize(), kSize - length);
            std::vector<char> out(length + 1);
            ASSERT_EQ(ring.ReadData(out.data(), length + 1), length);
            out.resize(length);
            EXPECT_EQ(out, in) << "start " << start << " length " << length;
            EXPECT_EQ(ring.DataSize(), 0u);
        }
    }
}

// Blocks of a few cache lines and more take another copy: every alignment, split or not by the wrap.
TEST(FileBuffer, ReturnsLargeBlocksWhateverTheirAlignment) {
    constexpr uint32_t kSize = 4099;
    FileBuffer ring(kSize);
    for (const uint32_t length : {255u, 256u, 319u, 1000u, 2049u, kSize}) {
        for (uint32_t start = 0; start < 130; ++start) {
            ASSERT_TRUE(ring.Reset(ring.WriteIndex() + start + (start % 2 == 0 ? 0 : kSize - length / 2)));
            const std::vector<char> in = Pattern(length, static_cast<int>(start));
            ASSERT_EQ(ring.WriteBlock(in.data(), length), length);
            std::vector<char> out(length);
            ASSERT_EQ(ring.ReadData(out.data(), length), length);
            ASSERT_EQ(out, in) << "start " << start << " length " << length;
        }
    }
}

// A reader's buffer lies at any distance from the ring's bytes modulo a page, a short way past them too.
TEST(FileBuffer, CopiesOutToABufferAtAnyDistanceFromTheRing) {
    constexpr uint32_t kSize = 8192;
    constexpr uint32_t kLength = 3001;
    constexpr uint32_t kPage = 4096;
    FileBuffer ring(kSize);
    const std::vector<char> in = Pattern(kLength, 3);
    std::vector<char> out(kLength + kPage + 64);
    for (const int64_t begin : {int64_t{0}, int64_t{kSize - 1000}}) {  // whole, and split by the wrap
        for (uint32_t shift = 0; shift < kPage + 64; ++shift) {
            ASSERT_TRUE(ring.Reset(begin));
            ASSERT_EQ(ring.WriteBlock(in.data(), kLength), kLength);
            ring.LoadAt(begin, out.data() + shift, kLength);
            ASSERT_TRUE(std::equal(in.begin(), in.end(), out.begin() + shift))
                << "from " << begin << " shift " << shift;
        }
    }
}

TEST(FileBuffer, TakesABlockWholeOrNotAtAll) {
    FileBuffer ring(100);
    const std::vector<char> block = Pattern(60, 1);
    EXPECT_EQ(ring.WriteBlock(block.data(), 60), 60u);
    EXPECT_EQ(ring.WriteBlock(block.data(), 41), 0u);
    EXPECT_EQ(ring.DataSize(), 60u);
    EXPECT_EQ(ring.WriteBlock(block.data(), 40), 40u);
    EXPECT_EQ(ring.FreeSize(), 0u);
    EXPECT_EQ(ring.WriteData(block.data(), 10), 0u);
}

TEST(FileBuffer, KeepsReadBytesForSeekingBackUntilOverwritten) {
    FileBuffer ring(100);
    const std::vector<char> data = Pattern(250, 3);
    ring.WriteData(data.data(), 80);
    ring.SkipData(70);
    EXPECT_TRUE(ring.SeekBuffer(0));
    ring.SkipData(80);
    ring.WriteData(data.data() + 80, 90);
    EXPECT_EQ(ring.BuffIndex(), 70);
    EXPECT_FALSE(ring.SeekBuffer(69));
    EXPECT_TRUE(ring.SeekBuffer(70));
    char byte = 0;
    ring.PeekData(&byte, 1);
    EXPECT_EQ(byte, data[70]);
    EXPECT_TRUE(ring.SeekBuffer(170));
    EXPECT_FALSE(ring.SeekBuffer(171));
    EXPECT_EQ(ring.DiscardTo(1000), 170);
    EXPECT_EQ(ring.DiscardTo(0), 70);
}

// The steps an unlocked writer takes: the slots it is about to fill leave the window before the copy, and
// the bytes become readable only when committed.
TEST(FileBuffer, GivesUpTheSlotsOfAReservedBlockBeforeItIsStored) {
    FileBuffer ring(100);
    const std::vector<char> data = Pattern(190, 5);
    ring.WriteData(data.data(), 90);
    ring.SkipData(90);
    ASSERT_EQ(ring.ReserveBlock(60), 60u);
    EXPECT_EQ(ring.BuffIndex(), 50);
    EXPECT_FALSE(ring.SeekBuffer(49));
    EXPECT_EQ(ring.DataSize(), 0u);
    ring.StoreAt(90, data.data() + 90, 60);
    EXPECT_EQ(ring.DataSize(), 0u);
    ring.CommitWrite(60);
    std::vector<char> out(60);
    ASSERT_EQ(ring.ReadData(out.data(), 60), 60u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 90));
    ASSERT_TRUE(ring.SeekBuffer(50));
    ring.LoadAt(95, out.data(), 10);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 10, data.begin() + 95));
    EXPECT_EQ(ring.ReadIndex(), 50);
    EXPECT_EQ(ring.ReserveBlock(91), 0u);
    EXPECT_EQ(ring.BuffIndex(), 50);
}

TEST(FileBuffer, AddressesStreamOffsetsBeyondFourGiB) {
    constexpr int64_t kFar = (int64_t{5} << 30) + 3;
    FileBuffer ring(64);
    ASSERT_TRUE(ring.Reset(kFar));
    EXPECT_FALSE(ring.SeekBuffer(kFar - 1));
    const std::vector<char> data = Pattern(50, 9);
    ring.WriteData(data.data(), 50);
    ASSERT_TRUE(ring.SeekBuffer(kFar + 20));
    std::vector<char> out(30);
    ASSERT_EQ(ring.ReadData(out.data(), 30), 30u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 20));
    EXPECT_EQ(ring.ReadIndex(), kFar + 50);
}

TEST(FileBuffer, RefusesAWindowAtAnOffsetNoStreamHasAndKeepsItsOwn) {
    FileBuffer ring(64);
    ASSERT_TRUE(ring.Reset(1000));
    const std::vector<char> data = Pattern(10, 3);
    ASSERT_EQ(ring.WriteData(data.data(), 10), 10u);
    for (const int64_t offset :
         {int64_t{-1}, int64_t{-4096}, FileBuffer::kMaxOffset + 1, INT64_MAX, INT64_MIN}) {
        EXPECT_FALSE(ring.Reset(offset)) << offset;
        EXPECT_EQ(ring.BuffIndex(), 1000);
        EXPECT_EQ(ring.WriteIndex(), 1010);
    }
    EXPECT_TRUE(ring.Reset(FileBuffer::kMaxOffset));
    EXPECT_EQ(ring.WriteData(data.data(), 10), 10u);
}

}  // namespace
