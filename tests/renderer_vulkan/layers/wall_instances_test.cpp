/*
 * Checks how WallInstances turns the chunked wall map into one flat, row-by-row array for the
 * view, and the push constants that place it in the window. Most tests build a map with map_with
 * and put, run resize and then scan through scanned, and read single tiles back with at. The
 * array's size comes from resize and its contents and origin from scan, so a view has to be sized
 * before it is scanned. The large-view test compares the whole array with get_wall, tile by tile.
 */
#include "renderer_vulkan/layers/wall_instances.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/chacha.h"
#include "renderer_vulkan/layers/wall_layer.h"
#include "renderer_vulkan/swapchain_settings.h"

namespace duskmire {
namespace {

constexpr WallVertex kEmpty{};

WallMap map_with(std::initializer_list<ChunkPosition> positions) {
    WallMap map = make_wall_map();
    for (const ChunkPosition position : positions) map.insert(position, WallChunk(position));
    return map;
}

// The chunk that holds the tile must already be in the map. The assertion returns from this helper
// before a null pointer is written through, but the calling test goes on.
void put(WallMap& map, int64_t x, int64_t y, uint8_t wall_id, uint8_t style) {
    Wall* wall = get_wall_mut(map, {x, y});
    ASSERT_NE(wall, nullptr) << x << ", " << y;
    *wall = Wall{wall_id, style};
}

// A view of `w` × `h` tiles (the array takes the 3 extra tiles off again) from `first_tile`.
WallInstances scanned(const WallMap& map, WorldTilePosition first_tile, uint32_t w, uint32_t h) {
    // Both w and h must be at least 3, or the unsigned subtraction wraps around to a huge size.
    WallInstances instances;
    instances.resize(w - 3, h - 3);
    instances.scan({{-40, -50}, first_tile}, map);
    return instances;
}

// Takes world tiles, not array indices: with origin (120, 120) and width 10, tile (125, 127) is
// entry 5 + 7 × 10 = 75. There is no bounds check, so the tile must lie inside the scanned view.
WallVertex at(const WallInstances& instances, int64_t x, int64_t y) {
    const TileViewSize size = instances.view_size();
    return instances.walls()[(x - instances.origin().x) +
                             (y - instances.origin().y) * static_cast<int64_t>(size.width)];
}

TEST(WallInstances, ViewIsTheWindowInTilesPlusThreeRoundedDownAtFirst) {
    WallInstances instances;
    const TileViewSize at_construction = window_tiles_rounded_down(1000, 600);
    instances.resize(at_construction.width, at_construction.height);
    EXPECT_EQ(instances.view_size(), (TileViewSize{34, 21}));
    // Before the first scan the entries are already zero.
    EXPECT_EQ(instances.walls(), std::vector<WallVertex>(34 * 21));
    const TileCount after_resize = window_size_in_tiles(1000, 600);
    instances.resize(after_resize.width, after_resize.height);
    EXPECT_EQ(instances.view_size(), (TileViewSize{35, 22}));
    EXPECT_EQ(instances.walls().size(), 35u * 22u);
}

TEST(WallInstances, EntriesHoldTheWallRecordsAndEmptyMapsGiveNone) {
    const WallInstances empty = scanned(make_wall_map(), {3, -7}, 10, 6);
    EXPECT_EQ(empty.walls(), std::vector<WallVertex>(60));
    EXPECT_EQ(empty.origin(), (WorldTilePosition{3, -7}));
    EXPECT_EQ(empty.view_offset(), (WindowPixelPosition{-40, -50}));

    WallMap map = map_with({{0, 0}});
    put(map, 1, 1, DIRT_WALL, 13);
    put(map, 2, 1, DIRT_WALL, 0);
    put(map, 3, 1, NO_WALL, 7);  // a removed wall keeps its last style
    const WallInstances instances = scanned(map, {0, 0}, 6, 4);
    EXPECT_EQ(at(instances, 1, 1), (WallVertex{1, 13}));
    EXPECT_EQ(at(instances, 2, 1), (WallVertex{1, 0}));
    // The record is copied as it stands, so an entry without a wall can still differ from kEmpty;
    // only the id tells whether there is a wall.
    EXPECT_EQ(at(instances, 3, 1), (WallVertex{0, 7}));
    EXPECT_EQ(at(instances, 4, 1), kEmpty);
}

// Chunks are 128 tiles wide and their index rounds towards negative infinity: −129 belongs to
// chunk −2 at local −129 + 256 = 127. Division that truncates would give chunk −1 for −129 and
// chunk 0 for −1. The four walls sit on both sides of two borders, each with its own style, so a
// wrong chunk or local column shows up as a wrong style.
TEST(WallInstances, FirstTileChoosesTheChunkAcrossNegativeBorders) {
    WallMap map = map_with({{-2, 0}, {-1, 0}, {0, 0}});
    put(map, -129, 0, DIRT_WALL, 1);  // chunk -2, local 127
    put(map, -128, 0, DIRT_WALL, 2);  // chunk -1, local 0
    put(map, -1, 0, DIRT_WALL, 3);    // chunk -1, local 127
    put(map, 0, 0, DIRT_WALL, 4);     // chunk 0, local 0
    struct Case {
        int64_t first_x;
        int64_t x;
        uint32_t style;
    };
    for (const Case& c : std::vector<Case>{{-1, -1, 3},
                                           {-1, 0, 4},
                                           {-128, -128, 2},
                                           {-128, -1, 3},
                                           {-129, -129, 1},
                                           {-129, -128, 2},
                                           {-5, -1, 3},
                                           {-5, 0, 4}}) {
        // At 128 tiles wide, a view from −128 covers chunk −1 exactly, while one from −5 crosses
        // into chunk 0 at its sixth column.
        const WallInstances instances = scanned(map, {c.first_x, 0}, 128, 4);
        EXPECT_EQ(at(instances, c.x, 0).style, c.style) << "first " << c.first_x << ", tile " << c.x;
    }
}

TEST(WallInstances, MissingChunksAreEmptyAlsoAfterTheViewMoved) {
    WallMap map = map_with({{0, 0}});
    // Fills the chunk's last row, so walls lie right beside the missing chunks.
    for (int64_t x = 0; x < 128; ++x) put(map, x, 127, DIRT_WALL, 3);

    WallInstances instances;
    // Gives 10 × 10 tiles, so the view from (120, 120) ends at tile 129, two tiles past the chunk
    // on both axes.
    instances.resize(7, 7);
    instances.scan({{-64, -64}, {120, 120}}, map);
    EXPECT_EQ(at(instances, 125, 127), (WallVertex{1, 3}));
    EXPECT_EQ(at(instances, 128, 127), kEmpty);  // chunk (1, 0) is missing
    EXPECT_EQ(at(instances, 125, 128), kEmpty);  // chunk (0, 1) is missing

    // One tile down and right: the entry that held a wall now lies in a gap.
    instances.scan({{-64, -64}, {121, 121}}, map);
    EXPECT_EQ(instances.walls()[4 + 6 * 10], (WallVertex{1, 3}));
    // Entry 74 was tile (124, 127), a wall, in the first scan and is tile (125, 128) now. The same
    // instances are scanned again on purpose: a scan that skipped missing chunks would leave the
    // old wall here.
    EXPECT_EQ(instances.walls()[4 + 7 * 10], kEmpty);
}

// Any view, 128 tiles or wider and taller (a window over 4000 pixels), matches a wall-by-wall
// lookup.
TEST(WallInstances, MatchesWallByWallLookupForLargeViews) {
    WallMap map = map_with({{-2, -1}, {-1, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {2, 1}});
    // The fixed seed repeats the same number sequence on each run. Styles are drawn even for id 0,
    // so removed walls with a leftover style are compared too.
    ChaCha12Rng rng(5);
    for (auto& [key, chunk] : map) {
        for (Wall& wall : chunk.walls) {
            wall = Wall{static_cast<uint8_t>(rng.next_u32() % 2), static_cast<uint8_t>(rng.next_u32() % 20)};
        }
    }
    struct Case {
        WorldTilePosition first;
        uint32_t w, h;
    };
    // The first view is exactly chunk (−1, −1); the second starts inside chunks and crosses one
    // border each way. The third spans tiles −200 to 99 across and meets the missing chunks (0,
    // −1) and (−2, 0). The fourth spans −140 to 159 down, four rows of chunks, with nothing loaded
    // under its top and bottom rows.
    for (const Case& c : std::vector<Case>{{{-128, -128}, 128, 128},
                                           {{-130, -60}, 128, 128},
                                           {{-200, -100}, 300, 140},
                                           {{-10, -140}, 140, 300}}) {
        const WallInstances instances = scanned(map, c.first, c.w, c.h);
        for (int64_t y = c.first.y; y < c.first.y + c.h; ++y) {
            for (int64_t x = c.first.x; x < c.first.x + c.w; ++x) {
                const Wall* wall = get_wall(map, {x, y});
                const WallVertex expected = wall ? WallVertex{wall->wall_id, wall->style} : kEmpty;
                // Stops at the first mismatch, as one misplaced chunk would otherwise report
                // thousands of tiles.
                ASSERT_EQ(at(instances, x, y), expected) << x << ", " << y;
            }
        }
    }
}

// The window pixel that the projection puts a point on, from clip space.
std::array<float, 2> to_pixel(const Mat4& projection, float x, float y, float w, float h) {
    const Vec4 clip = mat4_apply(projection, {x, y, 0.0f, 1.0f});
    return {(clip[0] + 1.0f) * w / 2.0f, (clip[1] + 1.0f) * h / 2.0f};
}

TEST(WallPushConstants, TilesOn32PixelSquaresAnd16PixelsOfOverhang) {
    const WallPushConstants constants = wall_push_constants({28, 22}, {-68, -50}, 800, 600);
    EXPECT_EQ(constants.map_size, (std::array<int32_t, 2>{28, 22}));
    EXPECT_EQ(constants.frames, 20.0f);
    // Clip space is 2 wide, so 16 pixels of an 800 pixel window are 16 × 2 / 800 = 0.04. The
    // height has its own divisor, which keeps the overhang at 16 pixels both ways.
    EXPECT_FLOAT_EQ(constants.padding[0], 32.0f / 800.0f);
    EXPECT_FLOAT_EQ(constants.padding[1], 32.0f / 600.0f);
    EXPECT_EQ(constants.gap, (std::array<uint8_t, 8>{}));
    EXPECT_EQ(constants.gap_after_frames, (std::array<uint8_t, 4>{}));
    for (const auto& [x, y, px, py] : {std::array<float, 4>{0, 0, -68, -50}, {1, 1, -36, -18},
                                       {27, 21, 796, 622}}) {
        const auto pixel = to_pixel(constants.projection, x, y, 800, 600);
        EXPECT_NEAR(pixel[0], px, 1e-3) << x << ", " << y;
        EXPECT_NEAR(pixel[1], py, 1e-3) << x << ", " << y;
    }
}

}  // namespace
}  // namespace duskmire
