/*
 * Exercises an allocator that hands out offsets within a space of fixed size: where a range lands,
 * when a request yields nullopt, how returned ranges merge, and that returning free space is
 * fatal.
 */
#include "renderer_vulkan/gpu/range_allocator.h"

#include <gtest/gtest.h>

namespace duskmire::gpu {
namespace {

TEST(RangeAllocator, TakesFirstFitWithAlignment) {
    RangeAllocator ranges(1024);
    EXPECT_EQ(ranges.take(10, 1), 0u);
    EXPECT_EQ(ranges.take(32, 256), 256u);  // 10 to 255 stays free
    EXPECT_EQ(ranges.take(100, 4), 12u);    // first fit goes back to the gap
    // Left free are 10 to 11, 112 to 255 and 288 to 1023.
    EXPECT_EQ(ranges.free_range_count(), 3u);
    EXPECT_FALSE(ranges.empty());
}

TEST(RangeAllocator, RefusesWhatDoesNotFit) {
    RangeAllocator ranges(100);
    EXPECT_EQ(ranges.take(101, 1), std::nullopt);
    EXPECT_EQ(ranges.take(100, 1), 0u);
    EXPECT_EQ(ranges.take(1, 1), std::nullopt);
    EXPECT_EQ(ranges.take(0, 1), std::nullopt);
}

TEST(RangeAllocator, AlignmentBeyondTheEndDoesNotFit) {
    RangeAllocator ranges(300);
    ASSERT_EQ(ranges.take(10, 1), 0u);
    EXPECT_EQ(ranges.take(50, 256), std::nullopt);  // 256 + 50 > 300
    // Ends exactly at 300, so the last unit is usable.
    EXPECT_EQ(ranges.take(44, 256), 256u);
}

TEST(RangeAllocator, GivingBackMergesNeighboursInAnyOrder) {
    RangeAllocator ranges(300);
    const auto a = ranges.take(100, 1);
    const auto b = ranges.take(100, 1);
    const auto c = ranges.take(100, 1);
    ASSERT_TRUE(a && b && c);
    ranges.give_back(*a, 100);
    ranges.give_back(*c, 100);
    // The range still held at 100 to 199 keeps the two free ones apart.
    EXPECT_EQ(ranges.free_range_count(), 2u);
    // Touches free space on both sides, so three ranges must become one.
    ranges.give_back(*b, 100);
    EXPECT_TRUE(ranges.empty());
    EXPECT_EQ(ranges.free_range_count(), 1u);
    EXPECT_EQ(ranges.take(300, 1), 0u);
}

TEST(RangeAllocatorDeathTest, GivingBackAFreeRangeIsFatal) {
    RangeAllocator ranges(100);
    const auto a = ranges.take(50, 1);
    ASSERT_TRUE(a);
    ranges.give_back(*a, 50);
    EXPECT_DEATH(ranges.give_back(*a, 50), "Memory range given back twice");
    // No take returned 60; the call is fatal because 60 to 69 lies inside free space.
    EXPECT_DEATH(ranges.give_back(60, 10), "Memory range given back twice");
}

}  // namespace
}  // namespace duskmire::gpu
