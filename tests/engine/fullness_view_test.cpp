/*
 * Checks the path from a material cell to its light cell across many chunks. The map hands out a
 * view over all its grids; a change given to the view picks the grid by chunk, divides the cell
 * position by the light cell width for the multiplier, and updates that one light cell. Changes
 * for chunks without a grid are dropped. The view writes into the map's own cells, so the map must
 * stay alive and keep its grids in place.
 */
#include "engine/fullness_view.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <cstdint>
#include <vector>

#include "engine/fullness_map.h"
#include "engine/material.h"

namespace duskmire {
namespace {

constexpr OptionalMaterial kNone = OptionalMaterial::none();
const Material kSand = Material::plain(MaterialTag::Sand3);
const Material kFire = Material::fire({100, 40});

// The start area's 5 by 5 chunks, each with a zeroed grid for multiplier m.
FullnessMap start_area(uint64_t m) {
    FullnessMap map;
    for (int32_t x = -1; x <= 3; ++x) {
        for (int32_t y = -1; y <= 3; ++y) map.insert({x, y}, FullnessGrid(fullness_side(m), x, y));
    }
    return map;
}

// Counts cells that differ from zero now; a cell whose changes cancelled out is not counted.
uint64_t touched_cells(const FullnessMap& map) {
    uint64_t touched = 0;
    for (const auto& [key, grid] : map) {
        for (const FullnessCell& cell : grid.cells) touched += cell == FullnessCell{} ? 0 : 1;
    }
    return touched;
}

TEST(FullnessMap, ViewCoversEveryGridUnderItsKeyWithoutCopying) {
    FullnessMap map = start_area(2);
    const FullnessView view = map.view();
    EXPECT_EQ(view.grids.size(), 25u);
    for (auto& [key, grid] : map) {
        const FullnessGridView* grid_view = view.grids.get_key(key);
        ASSERT_NE(grid_view, nullptr);
        EXPECT_EQ(grid_view->cells.data(), grid.cells.data());
        EXPECT_EQ(grid_view->cells.len(), grid.cells.size());
        EXPECT_EQ(grid_view->cell_count, 256u * 256u);
        EXPECT_EQ(grid_view->side, 256u);
        EXPECT_EQ(grid_view->chunk_x, grid.chunk_x);
        EXPECT_EQ(grid_view->chunk_y, grid.chunk_y);
    }
    EXPECT_EQ(view.grids.key_fn(), &tile_chunk_key);
}

TEST(FullnessMap, IsKeyedByTiles) {
    FullnessMap map = start_area(1);
    // Tile 128 is the first of chunk 1, and tile -1 belongs to chunk -1: the division has to round
    // down, as rounding toward zero would give chunk 0.
    const FullnessGrid* grid = map.get_at(-1, 128);  // tile (-1, 128)
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->chunk_x, -1);
    EXPECT_EQ(grid->chunk_y, 1);
}

struct ViewCase {
    uint64_t m;
    int32_t chunk_x, chunk_y;
    uint64_t x, y;          // chunk-local material cell
    uint64_t light_index;   // expected light cell index in that chunk's grid
};

class FullnessViewPosition : public testing::TestWithParam<ViewCase> {};

TEST_P(FullnessViewPosition, WritesTheLightCellOverTheMaterialCell) {
    const ViewCase& c = GetParam();
    FullnessMap map = start_area(c.m);
    FullnessView view = map.view();
    // The multiplier must be the one the grids were built for, since it sets both the width of a
    // light cell and the side of the grid.
    view.light_multiplier = c.m;
    view.apply_material_change(c.chunk_x, c.chunk_y, c.x, c.y, {kNone, kFire},
                               view.light_multiplier);
    view.apply_material_change(c.chunk_x, c.chunk_y, c.x, c.y, {kNone, kSand},
                               view.light_multiplier);
    const FullnessGrid& grid = *map.get({c.chunk_x, c.chunk_y});
    EXPECT_EQ(grid.cell(c.light_index), (FullnessCell{1, {255, 119, 0}}));
    EXPECT_EQ(touched_cells(map), 1u);
}

// With multiplier 2 a light cell is 8 / 2 = 4 cells wide, so cell (15, 9) falls in column 3, row
// 2, index 2 * 256 + 3 = 515. Cells (2, 3) and (3, 2) at multiplier 4 share light cell (1, 1).
INSTANTIATE_TEST_SUITE_P(
    Multipliers, FullnessViewPosition,
    testing::Values(ViewCase{1, 0, 0, 7, 7, 0}, ViewCase{1, -1, -1, 1023, 1023, 127 * 128 + 127},
                    ViewCase{1, 3, 2, 15, 9, 1 * 128 + 1}, ViewCase{2, 0, -1, 15, 9, 2 * 256 + 3},
                    ViewCase{4, 2, 3, 2, 3, 1 * 512 + 1}, ViewCase{4, 2, 3, 3, 2, 1 * 512 + 1},
                    ViewCase{4, 1, 0, 1023, 0, 511}));

TEST(FullnessView, IgnoresChunksWithoutAGrid) {
    FullnessMap map = start_area(2);
    FullnessView view = map.view();
    view.light_multiplier = 2;
    // Chunks 4 and -2 lie just outside the area's range of -1 to 3, so a lookup that is off by one
    // would show up as a touched cell.
    view.apply_material_change(4, 0, 0, 0, {kNone, kSand}, 2);
    view.apply_material_change(-2, -1, 5, 5, {kNone, kFire}, 2);
    // Not even a multiplier that could not convert matters where there is no grid.
    view.apply_material_change(7, 7, 5, 5, {kNone, kFire}, 0);
    EXPECT_EQ(touched_cells(map), 0u);
}

TEST(FullnessView, EmptyMapGivesAViewThatIgnoresEverything) {
    FullnessMap map;
    const FullnessView view = map.view();
    EXPECT_TRUE(view.grids.empty());
    view.apply_material_change(0, 0, 0, 0, {kNone, kSand}, 0);
    const FullnessView default_view;
    default_view.apply_material_change(0, 0, 0, 0, {kNone, kSand}, 1);
}

TEST(FullnessView, BadMultiplierIsFatalWhereAGridExists) {
    FullnessMap map = start_area(1);
    const FullnessView view = map.view();
    EXPECT_DEATH(view.apply_material_change(0, 0, 1, 1, {kNone, kSand}, 0),
                 "attempt to divide by zero");
    // The light cell width is 32 / m world units in whole numbers, so 33 gives a width of 0 and
    // the position then divides by it.
    EXPECT_DEATH(view.apply_material_change(0, 0, 1, 1, {kNone, kSand}, 33),
                 "attempt to divide by zero");
}

TEST(FullnessView, PoolTasksOnSeparateRegionsAddUpWithoutLocks) {
    // Like one checkerboard bucket of the step: each task owns one 64 by 64 cell region of
    // one chunk and writes every cell of it many times through the shared view.
    FullnessMap map = start_area(2);
    FullnessView view = map.view();
    view.light_multiplier = 2;
    const auto fill_region = [&](int task) {
        // Splits the task number into chunk column, chunk row and region, so no two tasks share a
        // region. Task 137 gives chunk (1, 1) and region 5, which is x 320 to 383. A region is 64
        // / 4 = 16 light cells wide, so no light cell straddles two tasks, and that is why no lock
        // is needed.
        const int32_t chunk_x = task % 5 - 1;
        const int32_t chunk_y = task / 5 % 5 - 1;
        const uint64_t region = static_cast<uint64_t>(task / 25);  // 0 to 15: regions in a row
        // The first two rounds end empty and the last leaves the fire in place, so any lost update
        // would leave a wrong count or light.
        for (int round = 0; round < 3; ++round) {
            for (uint64_t y = 0; y < 64; ++y) {
                for (uint64_t x = region * 64; x < region * 64 + 64; ++x) {
                    view.apply_material_change(chunk_x, chunk_y, x, y, {kNone, kSand}, 2);
                    view.apply_material_change(chunk_x, chunk_y, x, y, {kSand, kFire}, 2);
                    if (round < 2) {
                        view.apply_material_change(chunk_x, chunk_y, x, y, {kFire, kNone}, 2);
                    }
                }
            }
        }
    };
    // parallel_for returns after all 400 tasks are done, so the reads below do not race with them.
    tbb::parallel_for(0, 25 * 16, fill_region);
    // Every cell of the top 64 rows holds one fire: each light cell (4 by 4 cells) holds 16.
    for (const auto& [key, grid] : map) {
        for (uint64_t y = 0; y < 256; ++y) {
            for (uint64_t x = 0; x < 256; ++x) {
                const FullnessCell expected =
                    y < 16 ? FullnessCell{0, {16 * 255, 16 * 119, 0}} : FullnessCell{};
                ASSERT_EQ(grid.cell(y * 256 + x), expected) << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace duskmire
