/*
 * Exercises unsynchronised access to tile chunks through slices and views that point into arrays
 * owned elsewhere. UnsafeSlice checks each index against its length but leaves it to callers to
 * keep parallel writes apart. make_unsafe_tiles builds one view per chunk of a map, and the tile
 * functions accept those views in place of the map. The tests therefore edit through the views and
 * read the result back from the map, which must outlive them.
 */
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include "engine/tile_chunk.h"
#include "engine/tile_chunk_view.h"
#include "engine/unsafe_slice.h"
#include "platform/chacha.h"

namespace duskmire {
namespace {

TEST(UnsafeSliceTest, ReadsAndWritesTheUnderlyingArray) {
    std::vector<int> values = {1, 2, 3};
    const UnsafeSlice<int> slice(values);
    EXPECT_EQ(slice.len(), 3u);
    EXPECT_EQ(slice.get(1), 2);
    // The slice itself is const, yet it still writes: its constness covers the pointer and length,
    // not the elements.
    slice.write(2, 30);
    slice.get_mut(0) += 10;
    EXPECT_EQ(values, (std::vector<int>{11, 2, 30}));
    // A copy shares the elements, which is what lets tasks hold a slice by value.
    const UnsafeSlice<int> copy = slice;
    EXPECT_EQ(&copy.get(0), values.data());
}

TEST(UnsafeSliceDeathTest, IndexAtTheLengthIsFatal) {
    std::vector<int> values(3);
    const UnsafeSlice<int> slice(values);
    // The anchor and the closing newline pin the whole message, so a longer index that merely
    // starts with 3 would not match.
    EXPECT_DEATH(slice.get(3), "^index out of bounds: the len is 3 but the index is 3\n");
    EXPECT_DEATH(slice.get_mut(7), "^index out of bounds: the len is 3 but the index is 7\n");
    EXPECT_DEATH(slice.write(16384, 0),
                 "^index out of bounds: the len is 3 but the index is 16384\n");
    // A default slice has length zero, so even index 0 is out of bounds.
    const UnsafeSlice<int> empty;
    EXPECT_DEATH(empty.get(0), "^index out of bounds: the len is 0 but the index is 0\n");
}

TEST(UnsafeSliceTest, ParallelTasksWriteDisjointElements) {
    std::vector<uint32_t> values(100000);
    const UnsafeSlice<uint32_t> slice(values);
    // Each index belongs to one task, so no two tasks write the same element and no lock is
    // needed. parallel_for returns once all of them are done, which makes the plain read loop
    // below valid.
    tbb::parallel_for(size_t{0}, values.size(), [slice](size_t i) {
        slice.write(i, static_cast<uint32_t>(i * 3));
    });
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], i * 3);
}

TileMap map_with(std::initializer_list<ChunkPosition> positions) {
    TileMap map = make_tile_map();
    for (const ChunkPosition p : positions) map.insert(p, TileChunk(p));
    return map;
}

TEST(UnsafeTilesTest, OneViewPerChunkOverItsRecords) {
    TileMap map = map_with({{0, 0}, {-1, 2}, {3, -3}});
    const UnsafeTiles views = make_unsafe_tiles(map);
    EXPECT_EQ(views.size(), 3u);
    for (auto& [key, chunk] : map) {
        const TileChunkView* view = views.get(chunk.position);
        ASSERT_NE(view, nullptr);
        // Same address, so the view refers to the chunk's own records and not to a copy.
        EXPECT_EQ(view->tiles.data(), chunk.tiles.data());
        EXPECT_EQ(view->tiles.len(), 16384u);
        EXPECT_EQ(view->tile_count, 16384u);
        EXPECT_EQ(view->origin, chunk.origin);
        EXPECT_EQ(view->position, chunk.position);
    }
    EXPECT_EQ(views.key_fn(), &tile_chunk_key);
}

TEST(UnsafeTilesTest, LookupsGoThroughToTheChunks) {
    TileMap map = map_with({{-1, -1}});
    const UnsafeTiles views = make_unsafe_tiles(map);
    // Chunk (-1, -1) starts at tile (-128, -128). Tile (-1, -1) is thus local (127, 127), index
    // 127 * 128 + 127 = 16383. Rounding towards zero instead of down would look for it in chunk
    // (0, 0).
    EXPECT_EQ(get_tile(views, {-1, -1}), &map.get({-1, -1})->tiles[16383]);
    EXPECT_EQ(get_tile_mut(views, {-128, -128}), &map.get({-1, -1})->tiles[0]);
    EXPECT_EQ(get_tile(views, {0, 0}), nullptr);
    // A missing chunk gives NO_TILE_KIND, while an empty tile in a loaded chunk gives kind 0.
    EXPECT_EQ(get_tile_kind(views, {0, 0}), NO_TILE_KIND);
    EXPECT_EQ(get_tile_kind(views, {-5, -5}), 0);
}

TEST(UnsafeTilesTest, WritesThroughTheViewReachTheMap) {
    TileMap map = map_with({{0, 0}});
    const UnsafeTiles views = make_unsafe_tiles(map);
    EXPECT_TRUE(set_tile(views, TileKind::Stone, {4, 4}));
    // Placing the second tile also reshapes the first, which turns from a lone block into the left
    // end of a pair.
    EXPECT_TRUE(set_tile(views, TileKind::Stone, {5, 4}));
    EXPECT_EQ(get_tile(map, {4, 4})->tile_type, TileType::stone(BlockShape::EndLeft));
    EXPECT_EQ(get_tile(map, {5, 4})->tile_type, TileType::stone(BlockShape::EndRight));
    // False means nothing changed: here the kind is already stone, and below the chunk is missing.
    EXPECT_FALSE(set_tile(views, TileKind::Stone, {4, 4}));
    EXPECT_FALSE(set_tile(views, TileKind::Stone, {-1, 4}));
}

TEST(UnsafeTilesTest, SetFullyMasked) {
    TileMap map = map_with({{0, 0}});
    const UnsafeTiles views = make_unsafe_tiles(map);
    set_tile(map, TileKind::Wood, {3, 3});
    // The result tells whether the mask was full before the call, so the first call fills it and
    // still returns false.
    EXPECT_FALSE(set_fully_masked(views, {3, 3}));
    EXPECT_EQ(get_tile(map, {3, 3})->masked, TileMask::amount(64));
    EXPECT_TRUE(set_fully_masked(views, {3, 3}));
    EXPECT_EQ(get_tile(map, {3, 3})->masked, TileMask::amount(64));

    get_tile_mut(map, {3, 3})->masked = TileMask::amount(20);
    EXPECT_FALSE(set_fully_masked(views, {3, 3}));
    EXPECT_EQ(get_tile(map, {3, 3})->masked, TileMask::amount(64));

    // A missing chunk also gives false, so the result alone can't show that a tile was masked.
    EXPECT_FALSE(set_fully_masked(views, {-1, 3}));
    // The tile's kind and shape are untouched.
    EXPECT_EQ(get_tile(map, {3, 3})->tile_type, TileType::wood(BlockShape::Alone));
}

TEST(UnsafeTilesTest, SetTileEmptyThroughTheViewClearsTheMask) {
    TileMap map = map_with({{0, 0}});
    const UnsafeTiles views = make_unsafe_tiles(map);
    set_tile(map, TileKind::Stone, {3, 3});
    set_tile(map, TileKind::Stone, {4, 3});
    set_fully_masked(views, {3, 3});
    EXPECT_TRUE(set_tile(views, TileKind::Empty, {3, 3}));
    EXPECT_EQ(get_tile(map, {3, 3})->masked, TileMask::no());
    // Its only neighbour is gone, so the right end of the pair becomes a lone block.
    EXPECT_EQ(get_tile(map, {4, 3})->tile_type, TileType::stone(BlockShape::Alone));
}

// The same random edits, once on the map and once through the views over a twin map, leave
// both maps equal and give the same answers. The edits cluster at chunk borders and at the
// edges of the loaded area.
TEST(UnsafeTilesTest, UncheckedTwinsAgreeWithTheMapOperations) {
    const std::initializer_list<ChunkPosition> chunks = {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}};
    TileMap checked = map_with(chunks);
    TileMap unchecked = map_with(chunks);
    const UnsafeTiles views = make_unsafe_tiles(unchecked);

    // Each entry starts a window of 12 tiles. -132 covers -132..-121 and 122 covers 122..133, so
    // both reach past the loaded range -128..127; -6 straddles the border between chunks, and 60
    // lies inside one.
    constexpr std::array<int64_t, 4> kWindows = {-132, -6, 122, 60};
    ChaCha12Rng rng(7);
    auto coordinate = [&rng, &kWindows] {
        return kWindows[rng.next_u32() % kWindows.size()] + int64_t{rng.next_u32() % 12};
    };
    for (int i = 0; i < 20000; ++i) {
        // Braces fix the order of the two calls, x before y, so the fixed seed replays the same
        // positions.
        const WorldTilePosition p{coordinate(), coordinate()};
        const auto kind = static_cast<TileKind>(rng.next_u32() % 6);
        ASSERT_EQ(set_tile(checked, kind, p), set_tile(views, kind, p));
        if (rng.next_u32() % 8 == 0) {
            Tile* tile = get_tile_mut(checked, p);
            // Read before the mask is overwritten, because set_fully_masked reports the earlier
            // state.
            const bool was_full =
                tile != nullptr && tile->masked == TileMask::amount(FULL_MASK_COUNT);
            if (tile != nullptr) tile->masked = TileMask::amount(FULL_MASK_COUNT);
            ASSERT_EQ(set_fully_masked(views, p), was_full);
        }
        const WorldTilePosition q{coordinate(), coordinate()};
        update_tile_shape(checked, q);
        update_tile_shape(views, q);
        ASSERT_EQ(get_tile_kind(checked, q), get_tile_kind(views, q));
    }
    size_t solid = 0;
    for (const ChunkPosition c : chunks) {
        const auto& a = checked.get(c)->tiles;
        const auto& b = unchecked.get(c)->tiles;
        // Stricter than comparing tiles with ==, which would overlook a stale payload in an empty
        // tile.
        ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Tile)), 0);
        for (const Tile& tile : a) solid += is_solid(tile.kind()) ? 1 : 0;
    }
    // Guards against a run that leaves the maps nearly empty and so compares little.
    EXPECT_GT(solid, 100u);
}

// Pool tasks mark disjoint tiles at the same time.
TEST(UnsafeTilesTest, ParallelMaskingOfDisjointTiles) {
    TileMap map = map_with({{0, 0}, {1, 0}});
    const UnsafeTiles views = make_unsafe_tiles(map);
    // Each task owns one column. Masking touches just the given tile, whereas set_tile also
    // reshapes neighbours and would reach into another task's column.
    tbb::parallel_for(int64_t{0}, int64_t{256}, [&views](int64_t x) {
        for (int64_t y = 0; y < 128; y += 2) set_fully_masked(views, {x, y});
    });
    for (int64_t x = 0; x < 256; ++x) {
        for (int64_t y = 0; y < 128; ++y) {
            const TileMask expected = y % 2 == 0 ? TileMask::amount(64) : TileMask::no();
            ASSERT_EQ(get_tile(map, {x, y})->masked, expected);
        }
    }
}

}  // namespace
}  // namespace duskmire
