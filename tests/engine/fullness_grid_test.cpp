/*
 * Checks that a chunk's grid turns light cell coordinates into one row-major index, y * side + x,
 * and passes the change to that cell alone. The view does the same on the grid's own storage, so
 * the grid must outlive it, and an index past the end ends the process in both.
 */
#include "engine/fullness_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/fullness_grid_view.h"
#include "engine/material.h"

namespace duskmire {
namespace {

constexpr OptionalMaterial kNone = OptionalMaterial::none();
const Material kSand = Material::plain(MaterialTag::Sand1);
const Material kFire = Material::fire({60, 40});

TEST(FullnessGrid, StartsZeroedWithItsSideAndChunk) {
    const FullnessGrid grid(256, -1, 3);
    EXPECT_EQ(grid.side, 256u);
    EXPECT_EQ(grid.chunk_x, -1);
    EXPECT_EQ(grid.chunk_y, 3);
    ASSERT_EQ(grid.cell_count(), 256u * 256u);
    for (const FullnessCell& cell : grid.cells) ASSERT_EQ(cell, FullnessCell{});
}

TEST(FullnessGrid, ChangesOnlyTheLightCellAtRowMajorIndex) {
    FullnessGrid grid(128, 0, 0);
    grid.apply_material_change(5, 2, {kNone, kSand});
    grid.apply_material_change(5, 2, {kNone, kFire});
    // Sand gives the count of 1 and fire the light; both reports say the place was empty before,
    // so they add up in cell 261.
    EXPECT_EQ(grid.cell(2 * 128 + 5), (FullnessCell{1, {255, 119, 0}}));
    uint64_t touched = 0;
    for (const FullnessCell& cell : grid.cells) touched += cell == FullnessCell{} ? 0 : 1;
    EXPECT_EQ(touched, 1u);
}

TEST(FullnessGrid, LastCellIsReachableAndPastItIsFatal) {
    FullnessGrid grid(128, 0, 0);
    grid.apply_material_change(127, 127, {kNone, kSand});
    EXPECT_EQ(grid.cell(128 * 128 - 1).count, 1u);
    // The last valid index is 127 * 128 + 127 = 16383, so row 128 starts one past it.
    EXPECT_DEATH(grid.apply_material_change(0, 128, {kNone, kSand}),
                 "index out of bounds: the len is 16384 but the index is 16384");
    EXPECT_DEATH(grid.cell(16384), "index out of bounds: the len is 16384 but the index is 16384");
}

TEST(FullnessGridView, WritesIntoTheGridsOwnCells) {
    FullnessGrid grid(256, 2, -1);
    const FullnessGridView view = grid.view();
    EXPECT_EQ(view.cell_count, 256u * 256u);
    EXPECT_EQ(view.side, 256u);
    EXPECT_EQ(view.chunk_x, 2);
    EXPECT_EQ(view.chunk_y, -1);
    EXPECT_EQ(view.cells.data(), grid.cells.data());

    view.apply_material_change(10, 20, {kNone, kFire});
    view.apply_material_change(10, 20, {kNone, kSand});
    view.apply_material_change(10, 20, {kSand, kNone});
    // The count went 0, 1, 0 through the view, and the fire's light stays because no change
    // removed it.
    EXPECT_EQ(grid.cell(20 * 256 + 10), (FullnessCell{0, {255, 119, 0}}));
}

TEST(FullnessGridView, IndexPastTheCellsIsFatal) {
    FullnessGrid grid(128, 0, 0);
    const FullnessGridView view = grid.view();
    // Here x is one too far in the last row: 127 * 128 + 128 = 16384.
    EXPECT_DEATH(view.apply_material_change(128, 127, {kNone, kSand}),
                 "index out of bounds: the len is 16384 but the index is 16384");
}

}  // namespace
}  // namespace duskmire
