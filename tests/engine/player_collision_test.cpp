/*
 * Checks the collision queries for single points, for the player's 48 by 92 unit box and for a
 * range of its rows, against small worlds built by PlayerWorld. Each test adds chunks first, then
 * puts tiles and cells into them, and passes the world's tile and material maps to the query. The
 * hand-made cases fix the rules: a tile is 32 units wide, a cell 4, coordinates round down, and
 * the first blocking point in row order gives the answer. The last two tests then compare the
 * queries with the reference_ functions on seeded random worlds, where the hand-made cases would
 * miss rounding and chunk-border errors.
 */
#include "engine/player_collision.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "engine/support/player_world.h"

namespace duskmire {
namespace {

using testing_support::PlayerWorld;
using testing_support::reference_box;
using testing_support::reference_point;
using testing_support::reference_rows;

// The same cell is overwritten on each pass, so a result can't come from a material left by an
// earlier case. Blocking follows the tag alone: smoke blocks like sand, while the liquids, methane
// and both fires do not.
TEST(PlayerCollision, BlockingTableCoversEveryMaterial) {
    struct Case {
        MaterialTag tag;
        bool blocks;
    };
    const Case cases[] = {
        {MaterialTag::Sand1, true},     {MaterialTag::Sand2, true},
        {MaterialTag::Sand3, true},     {MaterialTag::Dirt1, true},
        {MaterialTag::Dirt2, true},     {MaterialTag::Dirt3, true},
        {MaterialTag::Water, false},    {MaterialTag::Stone, true},
        {MaterialTag::Methane, false},  {MaterialTag::Acid, false},
        {MaterialTag::Fire, false},     {MaterialTag::FireSpark, false},
        {MaterialTag::MaskKeep, true},  {MaterialTag::FlammableMaskKeep, true},
        {MaterialTag::Smoke, true},
    };
    PlayerWorld world;
    world.add_chunks(0, 0, 0, 0);
    for (const Case& c : cases) {
        world.put_cell(10, 10, c.tag);
        // Both coordinates fall in cell 10: 41.5 / 4 = 10.375 and 43.9 / 4 = 10.975, each rounded
        // down. The second is close to the cell's end at 44, so rounding to nearest would pick
        // cell 11 and miss.
        const auto hit = point_collision(41.5, 43.9, world.tiles, world.materials);
        EXPECT_EQ(hit, c.blocks ? std::optional(Collision::Material) : std::nullopt)
            << to_string(c.tag);
    }
}

// A torch and an empty tile are passable. A mask changes nothing here: masked stone and wood still
// stop the point.
TEST(PlayerCollision, TileKindsAndMasks) {
    struct Case {
        TileKind kind;
        bool masked;
        bool solid;
    };
    const Case cases[] = {
        {TileKind::Empty, false, false}, {TileKind::Dirt, false, true},
        {TileKind::Grass, false, true},  {TileKind::Wood, false, true},
        {TileKind::Stone, false, true},  {TileKind::Torch, false, false},
        {TileKind::Stone, true, true},   {TileKind::Wood, true, true},
    };
    PlayerWorld world;
    world.add_chunks(-1, -1, -1, -1);
    for (const Case& c : cases) {
        world.put_tile(-3, -2, c.kind, c.masked);
        // The point sits on two edges of tile (-3, -2), which spans x -96 to -65 and y -64 to -33.
        // -96 / 32 is exactly -3, and -33 / 32 = -1.03 rounds down to -2; rounding towards zero
        // would look at row -1 and find nothing.
        const auto hit = point_collision(-96.0, -33.0, world.tiles, world.materials);
        EXPECT_EQ(hit, c.solid ? std::optional(Collision::Tile) : std::nullopt)
            << to_string(c.kind) << (c.masked ? " masked" : "");
    }
}

TEST(PlayerCollision, TileWinsOverTheCellAtTheSamePoint) {
    PlayerWorld world;
    world.add_chunks(0, 0, 0, 0);
    world.put_tile(1, 1, TileKind::Dirt);
    // Cell 8 starts at 8 * 4 = 32, exactly where tile 1 starts, so the queried point lies in both
    // and only the order of the two lookups decides the answer.
    world.put_cell(8, 8, MaterialTag::Sand1);
    EXPECT_EQ(point_collision(32.0, 32.0, world.tiles, world.materials), Collision::Tile);
    // A torch does not collide, so the cell under it answers.
    world.put_tile(1, 1, TileKind::Torch);
    EXPECT_EQ(point_collision(32.0, 32.0, world.tiles, world.materials), Collision::Material);
}

TEST(PlayerCollision, PointsRoundTowardsMinusInfinity) {
    PlayerWorld world;
    world.add_chunks(-1, 0, -1, 0);
    world.put_cell(-1, -1, MaterialTag::Stone);  // world units [-4, 0)
    // The cell's lower edge belongs to it and its upper edge does not. Rounding towards zero would
    // send -0.5 to cell 0, which is empty, and the test would fail.
    for (const double v : {-0.5, -4.0, -1e-9, -3.999}) {
        EXPECT_EQ(point_collision(v, v, world.tiles, world.materials), Collision::Material) << v;
    }
    // 0.0 and 0.25 belong to cell 0, and -4.0001 / 4 lies just below -1, so it belongs to cell -2.
    for (const double v : {0.0, -4.0001, 0.25}) {
        EXPECT_EQ(point_collision(v, v, world.tiles, world.materials), std::nullopt) << v;
    }
}

TEST(PlayerCollision, MissingChunksAreFree) {
    PlayerWorld world;
    world.add_tile_chunk(0, 0);
    world.add_material_chunk(1, 0);
    // Tiles 0 to 127 fill the whole tile chunk (0, 0), which is 128 * 32 = 4096 units wide.
    // Material chunk (1, 0) therefore begins at world x 4096, or cell 1024.
    world.fill_tiles(0, 127, 0, 127, TileKind::Stone);
    // No tile chunk and no material chunk hold this point.
    EXPECT_EQ(point_collision(-10.0, 10.0, world.tiles, world.materials), std::nullopt);
    // A tile chunk without its material chunk, and the other way round.
    EXPECT_EQ(point_collision(10.0, 10.0, world.tiles, world.materials), Collision::Tile);
    world.put_cell(1024 + 5, 5, MaterialTag::Dirt2);
    EXPECT_EQ(point_collision(4096.0 + 21.0, 21.0, world.tiles, world.materials),
              Collision::Material);
    // Boxes across the missing chunks (1, -1) and the empty parts of material chunk (1, 0).
    EXPECT_EQ(any_colliding(4096.0 + 100.0, -46.0, world.tiles, world.materials),
              std::nullopt);
    // The cell covers x 4116 to 4119 and y 20 to 23. This box spans x 4106 to 4153 and y -46 to
    // 45, so it crosses from the absent chunk row into the cell; the box before it starts at x
    // 4196, to the right of the cell.
    EXPECT_EQ(any_colliding(4096.0 + 10.0, -46.0, world.tiles, world.materials),
              Collision::Material);
}

TEST(PlayerCollision, BoxAnswersTheFirstPointInRowOrder) {
    // Box at (0.5, 0.5): rows 0.5 .. 91.5, columns 0.5 .. 47.5.
    struct Case {
        const char* name;
        int64_t tile_x, tile_y;  // a dirt tile, or -1 for none
        int64_t cell_x, cell_y;  // a sand cell, or -1 for none
        std::optional<Collision> expected;
    };
    const Case cases[] = {
        {"nothing", -1, -1, -1, -1, std::nullopt},
        // The cell lies in an earlier row than the tile.
        {"cell above tile", 1, 2, 11, 14, Collision::Material},
        // Same rows: the tile's columns come first.
        {"tile left of cell", 0, 1, 10, 8, Collision::Tile},
        {"cell left of tile", 1, 1, 2, 8, Collision::Material},
        // Same first row, the cell further left than the tile (cell row 8 starts at 32).
        {"cell first in row", 1, 1, 0, 8, Collision::Material},
        {"tile only, last row", 0, 2, -1, -1, Collision::Tile},
        {"cell only, bottom right", -1, -1, 11, 22, Collision::Material},
        // Just outside the box: column 12 starts at 48, row 23 at 92.
        {"cell right of box", -1, -1, 12, 5, std::nullopt},
        {"cell below box", -1, -1, 3, 23, std::nullopt},
    };
    // A fresh world per case keeps the tile and cell of one case out of the next. Checking the
    // reference against the same written answer also guards the random tests below, which trust
    // its results.
    for (const Case& c : cases) {
        PlayerWorld world;
        world.add_chunks(0, 0, 0, 0);
        if (c.tile_x >= 0) world.put_tile(c.tile_x, c.tile_y, TileKind::Dirt);
        if (c.cell_x >= 0) world.put_cell(c.cell_x, c.cell_y, MaterialTag::Sand2);
        EXPECT_EQ(any_colliding(0.5, 0.5, world.tiles, world.materials), c.expected) << c.name;
        EXPECT_EQ(reference_box(0.5, 0.5, world.tiles, world.materials), c.expected) << c.name;
    }
}

TEST(PlayerCollision, RowRangesLimitTheTest) {
    PlayerWorld world;
    world.add_chunks(0, 0, 0, 0);
    // The row arguments are offsets from the box's y, here 0, so they equal world rows. The begin
    // is included and the end is not: 46 to 92 reaches row 80, while 84 to 92 starts just after
    // the cell's last row.
    world.put_cell(5, 20, MaterialTag::Smoke);  // world rows 80..83
    // Box at y = 0: the cell is in rows 80..83, in the lower half only.
    EXPECT_EQ(first_collision_in_rows(0.0, 0.0, 0, 46, world.tiles, world.materials),
              std::nullopt);
    EXPECT_EQ(first_collision_in_rows(0.0, 0.0, 46, 92, world.tiles, world.materials),
              Collision::Material);
    EXPECT_EQ(first_collision_in_rows(0.0, 0.0, 84, 92, world.tiles, world.materials),
              std::nullopt);
}

TEST(PlayerCollision, ExtremeAndNotANumberPositionsAreNoError) {
    PlayerWorld world;
    world.add_chunks(-1, 0, -1, 0);
    world.fill_tiles(-128, 127, -128, 127, TileKind::Empty);
    // C++ leaves the conversion of NaN or an out-of-range double to an integer undefined, so the
    // queries must deal with such values before converting. The only solid tile is at (0, 0),
    // which makes a read of tile 0 visible as Collision::Tile.
    world.put_tile(0, 0, TileKind::Stone);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Not-a-number reads as tile 0 and cell 0.
    EXPECT_EQ(any_colliding(nan, nan, world.tiles, world.materials), Collision::Tile);
    EXPECT_EQ(point_collision(nan, 5.0, world.tiles, world.materials), Collision::Tile);
    // Saturated coordinates whose chunk keys wrap onto existing chunks read as free.
    for (const double v : {1e30, -1e30, inf, -inf, 9.3e18, -9.3e18}) {
        EXPECT_EQ(any_colliding(v, v, world.tiles, world.materials), std::nullopt) << v;
        // Here only x is extreme. The row stays in an existing chunk, so a wrapped x key alone
        // must not turn into a hit.
        EXPECT_EQ(any_colliding(v, 10.0, world.tiles, world.materials), std::nullopt) << v;
    }
}

// A random world around the corner where four chunks meet, one tile chunk and another
// material chunk left out.
PlayerWorld random_world(uint64_t seed, double tile_density, double cell_density) {
    PlayerWorld world;
    // Tile chunk (0, 0) and material chunk (-1, -1) are the ones left out, so one quadrant has
    // only cells, the opposite one only tiles, and boxes over the corner meet both situations.
    world.add_tile_chunk(-1, -1);
    world.add_tile_chunk(0, -1);
    world.add_tile_chunk(-1, 0);
    world.add_material_chunk(0, -1);
    world.add_material_chunk(-1, 0);
    world.add_material_chunk(0, 0);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr std::array<TileKind, 6> kKinds = {TileKind::Empty, TileKind::Dirt,
                                                TileKind::Grass, TileKind::Wood,
                                                TileKind::Stone, TileKind::Torch};
    for (int64_t x = -12; x < 12; ++x) {
        for (int64_t y = -12; y < 12; ++y) {
            if (x >= 0 && y >= 0) continue;  // missing tile chunk
            if (unit(rng) < tile_density) {
                world.put_tile(x, y, kKinds[rng() % kKinds.size()], rng() % 4 == 0);
            }
        }
    }
    // Cells -96 to 95 cover world -384 to 383, the same square as tiles -12 to 11 above.
    for (int64_t x = -96; x < 96; ++x) {
        for (int64_t y = -96; y < 96; ++y) {
            if (x < 0 && y < 0) continue;  // missing material chunk
            if (unit(rng) < cell_density) {
                world.put_cell(x, y, static_cast<MaterialTag>(rng() % MATERIAL_TAG_COUNT));
            }
        }
    }
    return world;
}

// Coordinates near the chunk corner at 0, whole, halves, random fractions and values a hair
// off whole numbers.
double random_coordinate(std::mt19937_64& rng) {
    // The range keeps boxes inside the populated square of random_world: a box at y 290 ends at
    // row 381, short of 384.
    std::uniform_real_distribution<double> span(-380.0, 290.0);
    const double v = span(rng);
    // The fixed fractions aim at row and column edges. Subtracting 1e-12 from a whole number lands
    // in the unit before it, nextafter gives the smallest double above it, and tenths such as 0.1
    // have no exact binary form, so sums with row offsets get rounded.
    switch (rng() % 6) {
        case 0: return std::floor(v);
        case 1: return std::floor(v) + 0.5;
        case 2: return std::floor(v) - 1e-12;
        case 3: return std::nextafter(std::floor(v), 1e9);
        case 4: return std::floor(v) + 0.1 * static_cast<double>(rng() % 10);
        default: return v;
    }
}

TEST(PlayerCollision, BoxTestsMatchThePointByPointReference) {
    struct Density {
        double tiles;
        double cells;
    };
    // The last two pairs leave out tiles and cells in turn, so each kind is also tested without
    // the other masking it.
    const Density densities[] = {{0.02, 0.002}, {0.1, 0.01}, {0.0, 0.02}, {0.2, 0.0}};
    std::array<int, 3> outcomes{};  // none, tile, material
    uint64_t seed = 100;
    for (const Density& density : densities) {
        const PlayerWorld world = random_world(seed++, density.tiles, density.cells);
        std::mt19937_64 rng(seed++);
        for (int i = 0; i < 3000; ++i) {
            const double x = random_coordinate(rng);
            const double y = random_coordinate(rng);
            const auto expected = reference_box(x, y, world.tiles, world.materials);
            ASSERT_EQ(any_colliding(x, y, world.tiles, world.materials), expected)
                << "box at " << to_string(WorldPosition{x, y});
            // The value of Collision is used as an index, which needs Tile to be 1 and Material 2;
            // slot 0 is kept for boxes that hit nothing.
            ++outcomes[expected ? static_cast<size_t>(*expected) : 0];

            const int begin = static_cast<int>(rng() % 92);
            // The range is never empty and never leaves the box's 92 rows: begin is 0 to 91 and
            // end is begin + 1 to 92. With begin 91 the remainder is 0, giving the single row 91.
            const int end = begin + 1 + static_cast<int>(rng() % (92 - begin));
            ASSERT_EQ(first_collision_in_rows(x, y, begin, end, world.tiles, world.materials),
                      reference_rows(x, y, begin, end, world.tiles, world.materials))
                << "rows " << begin << ".." << end << " at " << to_string(WorldPosition{x, y});
        }
    }
    // Every kind of answer was met often.
    EXPECT_GT(outcomes[0], 500);
    EXPECT_GT(outcomes[1], 500);
    EXPECT_GT(outcomes[2], 500);
}

TEST(PlayerCollision, PointTestMatchesTheReference) {
    // A point touches one tile and one cell where a box touches hundreds of cells, so the cell
    // density of 0.05 is higher than in the box test.
    const PlayerWorld world = random_world(7, 0.1, 0.05);
    std::mt19937_64 rng(8);
    for (int i = 0; i < 20000; ++i) {
        const double x = random_coordinate(rng);
        const double y = random_coordinate(rng);
        ASSERT_EQ(point_collision(x, y, world.tiles, world.materials),
                  reference_point(x, y, world.tiles, world.materials))
            << to_string(WorldPosition{x, y});
    }
}

}  // namespace
}  // namespace duskmire
