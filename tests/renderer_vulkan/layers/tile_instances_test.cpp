/*
 * Checks how the tiles in view become two vertex arrays, one for blocks in front and one for
 * torches behind. resize fixes the arrays' size and must come before scan, which finds the chunks
 * under the view and writes the entries in row-major order from the first tile. Most tests go
 * through scanned and read single entries back by world position. The chunk lookup and the mapping
 * from style to texture range are also tested on their own.
 */
#include "renderer_vulkan/layers/tile_instances.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/chacha.h"

namespace duskmire {
namespace {

constexpr TileVertex kEmpty{};

TileMap map_with(std::initializer_list<ChunkPosition> positions) {
    TileMap map = make_tile_map();
    for (const ChunkPosition position : positions) map.insert(position, TileChunk(position));
    return map;
}

void put(TileMap& map, int64_t x, int64_t y, TileType type, uint8_t style,
         TileMask mask = TileMask::no()) {
    Tile* tile = get_tile_mut(map, {x, y});
    // The assertion keeps a tile in a missing chunk from being written through null. It leaves
    // only this helper, so the calling test goes on after the failure.
    ASSERT_NE(tile, nullptr) << x << ", " << y;
    *tile = Tile{type, style, mask};
}

// A view of `w` × `h` tiles (the arrays take the 3 extra tiles off again) from `first_tile`.
TileInstances scanned(const TileMap& map, WorldTilePosition first_tile, uint32_t w, uint32_t h) {
    // w and h must be at least 3, since the subtraction is unsigned and would wrap below that.
    TileInstances instances;
    instances.resize(w - 3, h - 3);
    instances.scan({{-40, -50}, first_tile}, map);
    return instances;
}

// World positions are made relative to the scan's origin before indexing. The position must lie
// inside the view, as nothing here checks it.
TileVertex front_at(const TileInstances& instances, int64_t x, int64_t y) {
    const TileViewSize size = instances.view_size();
    return instances.front()[(x - instances.origin().x) +
                             (y - instances.origin().y) * static_cast<int64_t>(size.width)];
}
TileVertex back_at(const TileInstances& instances, int64_t x, int64_t y) {
    const TileViewSize size = instances.view_size();
    return instances.back()[(x - instances.origin().x) +
                            (y - instances.origin().y) * static_cast<int64_t>(size.width)];
}

TEST(TileInstances, ResizeMakesTheViewThreeTilesLargerAndEmpty) {
    TileInstances instances;
    instances.resize(25, 19);
    EXPECT_EQ(instances.view_size(), (TileViewSize{28, 22}));
    EXPECT_EQ(instances.front(), std::vector<TileVertex>(28 * 22));
    EXPECT_EQ(instances.back(), std::vector<TileVertex>(28 * 22));
}

TEST(TileInstances, EmptyMapGivesEmptyEntries) {
    const TileMap map = make_tile_map();
    const TileInstances instances = scanned(map, {3, -7}, 10, 6);
    // The view is 10 × 6, so 60 entries; the origin and the pixel offset come back just as they
    // were passed to scan.
    EXPECT_EQ(instances.front(), std::vector<TileVertex>(60));
    EXPECT_EQ(instances.back(), std::vector<TileVertex>(60));
    EXPECT_EQ(instances.origin(), (WorldTilePosition{3, -7}));
    EXPECT_EQ(instances.view_offset(), (WindowPixelPosition{-40, -50}));
}

TEST(TileInstances, TorchesGoBehindAndBlocksInFront) {
    // The mask amounts 64 and 3 both end up as a plain 1 in the vertex. The emptied block gives
    // {0, 0, 9}: kind 0 marks it as no block, while its style is still copied.
    TileMap map = map_with({{0, 0}});
    put(map, 1, 1, TileType::torch(TorchAttachment::Alone), 0);
    put(map, 2, 1, TileType::stone(BlockShape::Alone), 13, TileMask::amount(64));
    put(map, 3, 1, TileType::grass(GrassShape::Top), 0);
    put(map, 4, 1, TileType::dirt(BlockShape::EndRight), 17, TileMask::amount(3));
    put(map, 5, 1, TileType::wood(BlockShape::Middle), 0);
    // An emptied block keeps its last style.
    put(map, 6, 1, TileType::empty(), 9);

    const TileInstances instances = scanned(map, {0, 0}, 8, 3);
    struct Case {
        int64_t x;
        TileVertex front, back;
    };
    for (const Case& c : std::vector<Case>{{1, kEmpty, {0, 5, 0}},
                                           {2, {1, 4, 13}, kEmpty},
                                           {3, {0, 2, 0}, kEmpty},
                                           {4, {1, 1, 17}, kEmpty},
                                           {5, {0, 3, 0}, kEmpty},
                                           {6, {0, 0, 9}, kEmpty},
                                           {7, kEmpty, kEmpty}}) {
        EXPECT_EQ(front_at(instances, c.x, 1), c.front) << "x " << c.x;
        EXPECT_EQ(back_at(instances, c.x, 1), c.back) << "x " << c.x;
    }
}

TEST(TileInstances, FirstTileChoosesTheChunkAcrossNegativeBorders) {
    // Chunk numbers must round down, not towards zero: -129 / 128 truncates to -1, but the tile
    // lies in chunk -2 at local 127.
    TileMap map = map_with({{-2, 0}, {-1, 0}, {0, 0}});
    put(map, -129, 0, TileType::stone(BlockShape::Alone), 13);  // chunk -2, local 127
    put(map, -128, 0, TileType::wood(BlockShape::Alone), 13);   // chunk -1, local 0
    put(map, -1, 0, TileType::dirt(BlockShape::Alone), 13);     // chunk -1, local 127
    put(map, 0, 0, TileType::grass(GrassShape::Alone), 15);     // chunk 0, local 0
    struct Case {
        int64_t first_x;
        int64_t x;
        uint32_t kind;
    };
    // A view 128 wide from -1 runs to 126 and crosses from chunk -1 into chunk 0, while one from
    // -128 ends at -1 and stays in a single chunk. The kinds are those put above: 1 dirt, 2 grass,
    // 3 wood, 4 stone.
    for (const Case& c : std::vector<Case>{{-1, -1, 1},
                                           {-1, 0, 2},
                                           {-128, -128, 3},
                                           {-128, -1, 1},
                                           {-129, -129, 4},
                                           {-129, -128, 3},
                                           {-5, -1, 1},
                                           {-5, 0, 2}}) {
        const TileInstances instances = scanned(map, {c.first_x, 0}, 128, 4);
        EXPECT_EQ(front_at(instances, c.x, 0).tile_id, c.kind)
            << "first " << c.first_x << ", tile " << c.x;
    }
}

TEST(TileInstances, MissingChunksAreEmptyAlsoAfterTheViewMoved) {
    TileMap map = map_with({{0, 0}});
    for (int64_t x = 0; x < 128; ++x) put(map, x, 127, TileType::dirt(BlockShape::Top), 3);

    TileInstances instances;
    // Gives a 10 × 10 view, which from (120, 120) reaches tile 129 and so crosses the chunk's
    // right and lower borders.
    instances.resize(7, 7);
    instances.scan({{-64, -64}, {120, 120}}, map);
    EXPECT_EQ(front_at(instances, 125, 127), (TileVertex{0, 1, 3}));
    EXPECT_EQ(front_at(instances, 128, 127), kEmpty);  // chunk (1, 0) is missing
    EXPECT_EQ(front_at(instances, 125, 128), kEmpty);  // chunk (0, 1) is missing

    // The view moves one tile down and right: the entry that held dirt now lies in a gap.
    instances.scan({{-64, -64}, {121, 121}}, map);
    // The same instances are scanned again, so old entries must be overwritten even where no chunk
    // exists. Entry 4 + 7 * 10 was tile (124, 127), dirt, in the first scan; from origin (121,
    // 121) it is (125, 128), in the missing chunk below.
    EXPECT_EQ(front_at(instances, 127, 127), (TileVertex{0, 1, 3}));
    EXPECT_EQ(instances.front()[4 + 6 * 10], (TileVertex{0, 1, 3}));
    EXPECT_EQ(instances.front()[4 + 7 * 10], kEmpty);
}

// Any view, 128 tiles or wider, matches a tile-by-tile lookup.
TEST(TileInstances, MatchesTileByTileLookupForLargeViews) {
    // Chunks (0, -1) and (-2, 0) are left out so that the larger views also run over gaps.
    TileMap map = map_with({{-2, -1}, {-1, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}});
    // The fixed seed gives the same tiles on each run, so a failure can be repeated.
    ChaCha12Rng rng(3);
    for (auto& [key, chunk] : map) {
        for (Tile& tile : chunk.tiles) {
            tile = Tile{{static_cast<TileKind>(rng.next_u32() % 6), 0},
                        static_cast<uint8_t>(rng.next_u32() % 20),
                        rng.next_u32() % 2 ? TileMask::amount(64) : TileMask::no()};
        }
    }
    struct Case {
        WorldTilePosition first;
        uint32_t w, h;
    };
    // The first view is exactly chunk (-1, -1). The second straddles two chunks each way, and the
    // third spans x -200 to 99, three chunk columns.
    for (const Case& c : std::vector<Case>{{{-128, -128}, 128, 128},
                                           {{-130, -60}, 128, 128},
                                           {{-200, -100}, 300, 140}}) {
        const TileInstances instances = scanned(map, c.first, c.w, c.h);
        for (int64_t y = c.first.y; y < c.first.y + c.h; ++y) {
            for (int64_t x = c.first.x; x < c.first.x + c.w; ++x) {
                const Tile* tile = get_tile(map, {x, y});
                // Both start empty, which is the expected result for a missing chunk. A torch
                // fills only the back entry and drops its mask; any other tile, empty ones
                // included, fills only the front.
                TileVertex front, back;
                if (tile != nullptr && tile->kind() == TileKind::Torch) {
                    back = {0, 5, tile->style};
                } else if (tile != nullptr) {
                    front = {tile->masked.is_masked() ? 1u : 0u,
                             static_cast<uint32_t>(tile->kind()), tile->style};
                }
                ASSERT_EQ(front_at(instances, x, y), front) << x << ", " << y;
                ASSERT_EQ(back_at(instances, x, y), back) << x << ", " << y;
            }
        }
    }
}

TEST(TileChunkBlock, ViewsUpTo128TilesNeedTwoByTwoChunks) {
    const TileMap map = map_with({{-1, 0}});
    TileChunkBlock block;
    look_up_chunks(map, {-128, 0}, {128, 128}, block);
    // The view fits in chunk (-1, 0) alone, yet the block is still 2 × 2; its absent neighbour is
    // a null entry. Present chunks are the map's own, as the pointer comparison shows.
    EXPECT_EQ(block.first_x, -1);
    EXPECT_EQ(block.first_y, 0);
    EXPECT_EQ(block.columns, 2u);
    EXPECT_EQ(block.rows, 2u);
    EXPECT_EQ(block.chunks[0], map.get({-1, 0}));
    EXPECT_EQ(block.chunks[1], nullptr);

    // The last column is -129 + 299 = 170, in chunk 1, so four columns are needed. Rows 5 to 14
    // lie in one chunk, but the block keeps two rows.
    look_up_chunks(map, {-129, 5}, {300, 10}, block);
    EXPECT_EQ(block.first_x, -2);
    EXPECT_EQ(block.columns, 4u);  // chunks -2 to 1
    EXPECT_EQ(block.rows, 2u);
}

TEST(TileFrameRange, StyleSelectsItsFrameOfTheStrip) {
    struct Case {
        uint32_t tile_id, style;
        float begin, end;
    };
    // A frame spans style / frames to (style + 1) / frames of the strip. The number of frames
    // depends on the kind: 20 for kinds 1 and 4, 22 for kind 2 and 3 for kind 5, so style 13 of
    // kind 4 runs from 13 / 20 = 0.65 to 0.7.
    for (const Case& c : std::vector<Case>{{1, 19, 0.95f, 1.0f},
                                           {1, 0, 0.0f, 0.05f},
                                           {2, 21, 21.0f / 22.0f, 1.0f},
                                           {2, 14, 14.0f / 22.0f, 15.0f / 22.0f},
                                           {4, 13, 0.65f, 0.7f},
                                           {5, 0, 0.0f, 1.0f / 3.0f},
                                           {5, 2, 2.0f / 3.0f, 1.0f}}) {
        const TileFrameRange range = tile_frame_range(c.tile_id, c.style);
        EXPECT_FLOAT_EQ(range.u_begin, c.begin) << c.tile_id << " style " << c.style;
        EXPECT_FLOAT_EQ(range.u_end, c.end) << c.tile_id << " style " << c.style;
    }
}

}  // namespace
}  // namespace duskmire
