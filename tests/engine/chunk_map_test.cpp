/*
 * Pins down how chunk positions turn into 64-bit keys and how the map built on them stores chunks.
 * Lookups work by chunk position, by key, or by a world coordinate that the key function given to
 * the constructor converts. Several tests keep a pointer to a chunk while the map grows, since
 * callers may rely on chunks staying in place.
 */
#include "engine/chunk_map.h"

#include <string>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

// Each coordinate fills 32 bits in two's complement, so a negative x must not spill its sign into
// the half that holds y.
TEST(ChunkMapTest, KeysPackYHighAndXLow) {
    EXPECT_EQ(chunk_key({-1, -1}), ~uint64_t{0});
    EXPECT_EQ(chunk_key({0, -1}), 0xFFFFFFFF00000000ull);
    EXPECT_EQ(chunk_key({-1, 0}), 0x00000000FFFFFFFFull);
    EXPECT_EQ(chunk_position_of_key(chunk_key({-7, 3})), (ChunkPosition{-7, 3}));
}

TEST(ChunkMapTest, KeyFunctionsFindTheHoldingChunk) {
    EXPECT_EQ(tile_chunk_key(127, 0), chunk_key({0, 0}));
    EXPECT_EQ(tile_chunk_key(128, 0), chunk_key({1, 0}));
    EXPECT_EQ(tile_chunk_key(-1, -1), ~uint64_t{0});
    // Division rounds down, not toward zero: -129 / 128 gives chunk -2, where truncation would
    // give -1.
    EXPECT_EQ(tile_chunk_key(-129, 5), chunk_key({-2, 0}));
    EXPECT_EQ(material_chunk_key(1023, 1023), chunk_key({0, 0}));
    EXPECT_EQ(material_chunk_key(1024, -1), chunk_key({1, -1}));
}

TEST(ChunkMapTest, InsertGetAndRemove) {
    ChunkMap<std::string> map(tile_chunk_key);
    for (int32_t x = -1; x <= 3; ++x) {
        for (int32_t y = -1; y <= 3; ++y) {
            map.insert({x, y}, std::to_string(x) + "," + std::to_string(y));
        }
    }
    EXPECT_EQ(map.size(), 25u);
    EXPECT_EQ(*map.get({3, -1}), "3,-1");
    EXPECT_EQ(*map.get_at(-1, -1), "-1,-1");
    // Tile 128 * 3 + 127 = 511 is the last one of chunk 3; tile 512 on the next line would be in
    // chunk 4, which was not inserted.
    EXPECT_EQ(*map.get_at(128 * 3 + 127, 0), "3,0");
    EXPECT_EQ(map.get_at(128 * 4, 0), nullptr);
    EXPECT_EQ(map.get({9, 9}), nullptr);

    EXPECT_EQ(map.remove({2, 2}), "2,2");
    EXPECT_EQ(map.remove({2, 2}), std::nullopt);
    EXPECT_EQ(map.get({2, 2}), nullptr);
    // A removed position is free again, whereas inserting at an occupied one is fatal.
    map.insert({2, 2}, "again");
    EXPECT_EQ(*map.get({2, 2}), "again");
}

TEST(ChunkMapTest, IterationVisitsEveryChunkOnce) {
    ChunkMap<int> map(material_chunk_key);
    // Powers of two let a wrong sum point to the chunk left out: 5 would mean that the 2 was
    // missed.
    map.insert({0, 0}, 1);
    map.insert({-1, 0}, 2);
    map.insert({0, -1}, 4);
    int sum = 0;
    for (const auto& [key, value] : map) {
        sum += value;
        EXPECT_EQ(*map.get_key(key), value);
    }
    EXPECT_EQ(sum, 7);
}

TEST(ChunkMapTest, ChunksStayInPlaceWhileTheMapGrowsAndIterateInInsertionOrder) {
    ChunkMap<int> map(tile_chunk_key);
    map.insert({0, 0}, 0);
    const int* first = map.get({0, 0});
    int value = 1;
    for (int32_t y = -3; y <= 3; ++y) {
        for (int32_t x = -3; x <= 3; ++x) {
            // The 7 by 7 square without its centre adds 48 chunks, numbered in insertion order:
            // (-3, -3) gets 1 and (3, 3) gets 48.
            if (x != 0 || y != 0) map.insert({x, y}, value++);
        }
    }
    EXPECT_EQ(map.get({0, 0}), first);
    int expected = 0;
    for (const auto& [key, chunk] : map) EXPECT_EQ(chunk, expected++);
    EXPECT_EQ(map.remove({-3, -3}), 1);
    // Removing another chunk must not move this one either.
    EXPECT_EQ(map.get({0, 0}), first);
    EXPECT_EQ(*map.get({3, 3}), 48);
    EXPECT_EQ(map.size(), 48u);
}

TEST(ChunkMapTest, ReservingKeepsWhatIsThereAndFindsWhatComesAfter) {
    // Reserved before any chunk, after some (room for fewer than there are, then more): every
    // chunk stays where it was and is found, old and new alike.
    for (const size_t reserved : {size_t{0}, size_t{3}, size_t{40}}) {
        ChunkMap<int> map(material_chunk_key);
        map.reserve(reserved);
        map.insert({0, 0}, 0);
        map.insert({-1, 2}, 1);
        const int* first = map.get({0, 0});
        // The second call meets a map that already holds two chunks: 0 is less than that and must
        // drop nothing, 3 leaves room for one more, and 40 covers all 32.
        map.reserve(reserved);
        int value = 2;
        // The value starts at 2 when x is 1, so chunk (x, -x) holds x + 1.
        for (int32_t x = 1; x <= 30; ++x) map.insert({x, -x}, value++);
        EXPECT_EQ(map.get({0, 0}), first) << reserved;
        EXPECT_EQ(*map.get({-1, 2}), 1) << reserved;
        for (int32_t x = 1; x <= 30; ++x) EXPECT_EQ(*map.get({x, -x}), x + 1) << reserved;
        EXPECT_EQ(map.get({2, 2}), nullptr) << reserved;
        EXPECT_EQ(map.size(), 32u) << reserved;
    }
}

TEST(ChunkMapTest, CopiesAreDeep) {
    ChunkMap<std::string> map(tile_chunk_key);
    map.insert({1, 2}, "a");
    ChunkMap<std::string> copy = map;
    *copy.get({1, 2}) = "b";
    EXPECT_EQ(*map.get({1, 2}), "a");
    // Tile (128, 256) lies in chunk (1, 2), so this also shows that the copy took over the key
    // function.
    EXPECT_EQ(*copy.get_at(128, 256), "b");
}

TEST(ChunkMapDeathTest, OverwritingAChunkIsFatal) {
    ChunkMap<int> map(tile_chunk_key);
    map.insert({3, 3}, 1);
    // The pattern is a regular expression, hence the escaped braces. The fatal insert runs in a
    // child process, so the map here still holds 1 afterwards.
    EXPECT_DEATH(map.insert({3, 3}, 2), "^Tried to overwrite chunk ChunkPosition \\{ x: 3, y: 3 \\}");
    EXPECT_EQ(*map.get({3, 3}), 1);
}

}  // namespace
}  // namespace duskmire
