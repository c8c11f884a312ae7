#include "tool/VideoAllocator.h"

#include <gtest/gtest.h>

namespace board {
namespace {

TEST(VideoAllocator, FillsGapsAndReturnsAnOwnersBlocks) {
    VideoAllocator allocator(16 * 4096, 4096);
    EXPECT_EQ(allocator.Allocate(1, 1), 0u);
    EXPECT_EQ(allocator.Allocate(4097, 2), 4096u);  // rounded up to two pages
    EXPECT_EQ(allocator.Allocate(4096, 1), 3 * 4096u);
    EXPECT_FALSE(allocator.Release(4096, 1));  // not its block
    EXPECT_TRUE(allocator.Release(4096, 2));
    EXPECT_EQ(allocator.Allocate(8192, 3), 4096u);
    EXPECT_FALSE(allocator.Allocate(13 * 4096, 3));
    allocator.ReleaseAll(1);
    EXPECT_EQ(allocator.Allocate(4096, 3), 0u);
    EXPECT_EQ(allocator.Allocate(13 * 4096, 3), 3 * 4096u);  // the freed range, up to the end
    EXPECT_FALSE(allocator.Allocate(1, 3));
    EXPECT_FALSE(allocator.Allocate(0, 3));
}

}  // namespace
}  // namespace board
