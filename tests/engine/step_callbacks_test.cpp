/*
 * Runs a chunk view's cell writes and the step table's tile callbacks on one small world, and
 * checks the cells, the listeners' log and the dirty grid. A write through the view stores the
 * cell, notifies the table's listeners if the material changed and, for some operations, marks a
 * record of the grid. The fixture installs logging listeners before each test, so the order of
 * notifications can be compared as text. The unsafe tiles share the tile map's data, so tests
 * place tiles in the map and see there what the callbacks did.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fullness_view.h"
#include "engine/material_chunks/dirty_grid.h"
#include "engine/material_chunks/material_chunk_view.h"
#include "engine/material_kind.h"
#include "engine/tile_chunk.h"
#include "engine/tile_chunk_view.h"
#include "engine/world_callbacks.h"

namespace duskmire {
namespace {

constexpr int64_t kCells = CELLS_PER_TILE;
const Material kWater = Material::water({FlowDirection::Right});
const Material kSand = Material::plain(MaterialTag::Sand1);
const Material kMaskKeep = Material::plain(MaterialTag::MaskKeep);

// The step table's notifications, as the tests' listeners saw them.
std::vector<std::string> g_calls;

// Replaces the table's own on_material_set outright: the call is logged and not passed on.
void log_set(const UnsafeTiles&, int32_t cx, int32_t cy, uint64_t x, uint64_t y,
             OptionalMaterial m) {
    g_calls.push_back("set " + std::to_string(cx) + "," + std::to_string(cy) + " " +
                      std::to_string(x) + "," + std::to_string(y) + " " + to_string(m));
}

// SetUp stores the table's real listener here before it installs log_changed, which calls it
// through this pointer and so cannot run earlier.
StepCallbacks::OnCellChanged g_real_cell_changed = nullptr;

void log_changed(FullnessView& fullness, const UnsafeTiles& tiles, int32_t cx, int32_t cy,
                 uint64_t x, uint64_t y, int64_t wx, int64_t wy, MaterialChange c) {
    g_calls.push_back("changed " + std::to_string(x) + "," + std::to_string(y) + " " +
                      std::to_string(wx) + "," + std::to_string(wy) + " " +
                      to_string(c.old_material) + " -> " + to_string(c.new_material));
    // Passing the call on keeps the real listener's effect on the fullness view and the tiles, so
    // the tests log it without switching it off.
    g_real_cell_changed(fullness, tiles, cx, cy, x, y, wx, wy, c);
}

// Tile chunk and material chunk (0, 0), the step table (with logging listeners around the
// real ones) and one task's dirty grid for region (0, 0).
class StepTest : public ::testing::Test {
protected:
    // Members are built in this order, and the table takes the fullness view's address, so the
    // view has to be declared first.
    TileMap tile_map = make_tile_map();
    MaterialChunk chunk{0, 0};
    FullnessView fullness;
    StepCallbacks table = make_step_callbacks(fullness);
    // Holds no chunks yet; SetUp rebuilds it from the map once the tile chunk is in.
    UnsafeTiles tiles{tile_chunk_key};
    MaterialChunkView view;
    // The grid starts one 64-cell region before the chunk, so 9 records a side span cells -64 to
    // 511.
    DirtyGrid dirty{-64, -64};
    ChaCha12Rng rng{5};

    void SetUp() override {
        // The log is a global and would otherwise carry over from the previous test.
        g_calls.clear();
        tile_map.insert({0, 0}, TileChunk({0, 0}));
        tiles = make_unsafe_tiles(tile_map);
        view = MaterialChunkView(chunk);
        // The real listener must be saved before it is replaced; the other way round log_changed
        // would call itself without end.
        g_real_cell_changed = table.on_cell_changed;
        table.on_material_set = log_set;
        table.on_cell_changed = log_changed;
    }

    // Returns a copy, so call it again after a change. The position must lie in chunk (0, 0), the
    // one tile chunk in the map.
    Tile tile(int64_t x, int64_t y) { return *get_tile(tile_map, {x, y}); }
    // The table as the step's tasks use it, with the logging listeners installed by SetUp.
    ResolvedStepCallbacks step() const { return ResolvedStepCallbacks(table, tiles); }
    int active_records() const {
        int count = 0;
        for (const UpdateRegion& r : dirty.records()) count += r.active ? 1 : 0;
        return count;
    }
};

TEST_F(StepTest, TableHoldsTheFullnessView) {
    // A fresh table is needed because SetUp has overwritten two entries of the fixture's own.
    const StepCallbacks fresh = make_step_callbacks(fullness);
    EXPECT_EQ(fresh.fullness, &fullness);
    EXPECT_NE(fresh.on_material_set, nullptr);
    EXPECT_NE(fresh.on_cell_changed, nullptr);
    EXPECT_NE(fresh.is_tile_free, nullptr);
    EXPECT_NE(fresh.tile_kind_at, nullptr);
    EXPECT_NE(fresh.remove_tile, nullptr);
    EXPECT_NE(fresh.mask_tile, nullptr);
}

TEST_F(StepTest, SetMaterialReportsAndRecords) {
    // The last argument asks for a check that the cell is free: with true an occupied cell is left
    // alone, with false it is overwritten.
    view.set_material(step(), dirty, kSand, 70, 5, true);
    EXPECT_EQ(view.cell(70, 5), make_cell(kSand, UpdateState::NotUpdatedYet));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"set 0,0 70,5 Some(Sand1)",
                                                 "changed 70,5 70,5 None -> Some(Sand1)"}));
    // World cell (70, 5) lies in record (2, 1) of a grid starting at (-64, -64).
    const UpdateRegion& record = dirty.record(2, 1);
    // (70 + 64) / 64 = 2 and (5 + 64) / 64 = 1. The bounds inside the record are kept in chunk
    // cells, not relative to the record.
    EXPECT_TRUE(record.active);
    EXPECT_EQ(record.min_x, 70u);
    EXPECT_EQ(record.min_y, 5u);
    EXPECT_EQ(active_records(), 1);

    g_calls.clear();
    view.set_material(step(), dirty, kWater, 70, 5, true);  // taken: nothing
    EXPECT_TRUE(g_calls.empty());
    view.set_material(step(), dirty, kWater, 70, 5, false);  // overwritten
    EXPECT_EQ(cell_material(view.cell(70, 5)), kWater);
}

TEST_F(StepTest, SetMaterialWithCheckRespectsTheTiles) {
    // The tile covers cells 40 to 47 both ways, and the write aims at cell (43, 43) inside it.
    ASSERT_TRUE(set_tile(tile_map, TileKind::Stone, {5, 5}));
    view.set_material(step(), dirty, kSand, 5 * kCells + 3, 5 * kCells + 3, true);
    EXPECT_EQ(view.cell(5 * kCells + 3, 5 * kCells + 3), EMPTY_CELL);
    EXPECT_TRUE(view.is_occupied(step(), 5 * kCells + 3, 5 * kCells + 3));
    // Cell (43, 40) is in the top row of the same tile yet counts as free, so lying within a
    // tile's 8 by 8 cells is not enough to be occupied.
    EXPECT_FALSE(view.is_occupied(step(), 5 * kCells + 3, 5 * kCells));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(StepTest, TakeMaterialIsNotRecorded) {
    // Writing to the array directly notifies nobody and marks nothing, so what follows comes from
    // take_material alone.
    chunk.cells[9 + 9 * 1024] = make_cell(kWater, UpdateState::AlreadyUpdated);
    const Cell previous = view.take_material(step(), 9, 9);
    EXPECT_EQ(previous, make_cell(kWater, UpdateState::AlreadyUpdated));
    EXPECT_EQ(view.cell(9, 9), EMPTY_CELL);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{
                  "set 0,0 9,9 None",
                  "changed 9,9 9,9 Some(Water(Liquid { flow_direction: Right })) -> None"}));
    EXPECT_EQ(active_records(), 0);
    // An empty cell comes back as the plain empty cell.
    chunk.cells[0] = 0x02ABCDEFu;
    EXPECT_EQ(view.take_material(step(), 0, 0), EMPTY_CELL);
}

TEST_F(StepTest, SetRecordKeepsTheStateByte) {
    // Here the caller supplies the whole cell with its update state, where set_material stores
    // NotUpdatedYet.
    view.set_record(step(), dirty, 3, 4, make_cell(kSand, UpdateState::AlreadyUpdated));
    EXPECT_EQ(view.cell(3, 4), make_cell(kSand, UpdateState::AlreadyUpdated));
    EXPECT_EQ(active_records(), 1);
}

TEST_F(StepTest, MarkUpdatedLeavesEmptyCellsAlone) {
    view.mark_updated(dirty, 3, 4);
    EXPECT_EQ(view.cell(3, 4), EMPTY_CELL);
    EXPECT_EQ(active_records(), 0);
    chunk.cells[3 + 4 * 1024] = make_cell(kSand, UpdateState::NotUpdatedYet);
    view.mark_updated(dirty, 3, 4);
    EXPECT_EQ(view.cell(3, 4), make_cell(kSand, UpdateState::AlreadyUpdated));
    EXPECT_EQ(active_records(), 1);
    // Marking changes the state and not the material, so the listeners hear nothing although the
    // record is active.
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(StepTest, SwapOrderAndMarks) {
    chunk.cells[10 + 10 * 1024] = make_cell(kWater, UpdateState::NotUpdatedYet);
    EXPECT_TRUE(view.swap(step(), dirty, {10, 10}, {11, 10}));
    EXPECT_EQ(view.cell(11, 10), make_cell(kWater, UpdateState::AlreadyUpdated));
    EXPECT_EQ(view.cell(10, 10), EMPTY_CELL);
    // Both cells are reported as set before either is reported as changed, and the source comes
    // first in each pair.
    const std::vector<std::string> expected = {
        "set 0,0 10,10 None",
        "set 0,0 11,10 Some(Water(Liquid { flow_direction: Right }))",
        "changed 10,10 10,10 Some(Water(Liquid { flow_direction: Right })) -> None",
        "changed 11,10 11,10 None -> Some(Water(Liquid { flow_direction: Right }))",
    };
    EXPECT_EQ(g_calls, expected);
    // Only the filled cell is recorded.
    const UpdateRegion& record = dirty.record(1, 1);
    // Had the emptied cell been marked too, min_x would be 10.
    EXPECT_EQ(record.min_x, 11u);
    EXPECT_EQ(record.max_x, 11u);
}

TEST_F(StepTest, OutOfBoundsCellIsFatal) {
    // Valid coordinates run from 0 to 1023; row 1024 would index just past the end of the cell
    // array.
    EXPECT_DEATH(view.cell(0, 1024),
                 "get_material called with out of bounds position: "
                 "ChunkMaterialPosition \\{ x: 0, y: 1024 \\}");
}

TEST(DirtyGrid, RecordsNeighbourChunksInTheirOwnCoordinates) {
    DirtyGrid dirty(-64, -64);  // the task of region (0, 0) of chunk (0, 0)
    // Cell -1 belongs to the chunk on the left, where it is column -1 + 1024 = 1023. Its record is
    // (-1 + 64) / 64 = 0 across.
    dirty.mark(-1, 5);
    const UpdateRegion& record = dirty.record(0, 1);
    EXPECT_TRUE(record.active);
    EXPECT_EQ(record.min_x, 1023u);
    EXPECT_EQ(record.max_x, 1023u);
    EXPECT_EQ(record.min_y, 5u);
    // Outside the 9 by 9 block: not recorded.
    dirty.mark(-65, 5);
    // 9 * 64 - 64 = 512 is the first column past the grid's right edge.
    dirty.mark(9 * 64 - 64, 0);
    int active = 0;
    for (const UpdateRegion& r : dirty.records()) active += r.active ? 1 : 0;
    EXPECT_EQ(active, 1);
}

// ---- the step's tile callbacks ----

TEST_F(StepTest, MaskCountDownRemovesTheBlock) {
    ASSERT_TRUE(set_tile(tile_map, TileKind::Stone, {5, 5}));
    // The lower stone has a joining neighbour above it, so its shape will show whether removing
    // the upper one reshapes it.
    ASSERT_TRUE(set_tile(tile_map, TileKind::Stone, {5, 6}));
    EXPECT_TRUE(table.mask_tile(tiles, dirty, table, view, rng, 5, 5));
    EXPECT_EQ(tile(5, 5).masked, TileMask::amount(64));
    // 64 cells were written, with two notifications for each.
    EXPECT_EQ(g_calls.size(), 128u);
    for (int64_t i = 0; i < 64; ++i) {
        const Cell c = view.cell(5 * kCells + i % 8, 5 * kCells + i / 8);
        ASSERT_EQ(c, make_cell(kMaskKeep, UpdateState::NotUpdatedYet));
    }
    for (int64_t i = 0; i < 64; ++i) {
        view.take_material(step(), 5 * kCells + i % 8, 5 * kCells + i / 8);
        // After 63 cells are taken the count stands at 1, and the next take brings it to zero and
        // removes the tile.
        if (i == 62) {
            EXPECT_EQ(tile(5, 5).masked, TileMask::amount(1));
        }
    }
    EXPECT_EQ(tile(5, 5).kind(), TileKind::Empty);
    EXPECT_EQ(tile(5, 5).masked, TileMask::no());
    EXPECT_EQ(tile(5, 6).tile_type, TileType::stone(BlockShape::Alone));
}

TEST_F(StepTest, MaskTileWritesNothingForOtherKinds) {
    ASSERT_TRUE(set_tile(tile_map, TileKind::Dirt, {5, 5}));
    EXPECT_TRUE(table.mask_tile(tiles, dirty, table, view, rng, 5, 5));
    // The mask count is set as for stone, but no cells are written to count it down.
    EXPECT_EQ(tile(5, 5).masked, TileMask::amount(64));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(table.mask_tile(tiles, dirty, table, view, rng, 5, 5));  // already masked
    EXPECT_FALSE(table.mask_tile(tiles, dirty, table, view, rng, 6, 5));  // empty
    EXPECT_FALSE(table.mask_tile(tiles, dirty, table, view, rng, -1, 5));  // no chunk
}

TEST_F(StepTest, RemoveTileFillsWithDirtAndRecords) {
    ASSERT_TRUE(set_tile(tile_map, TileKind::Wood, {2, 2}));
    // Cell (17, 16) is filled beforehand; in the row-by-row loop below it is number 1 and must
    // survive the fill.
    chunk.cells[2 * kCells + 1 + (2 * kCells) * 1024] =
        make_cell(kWater, UpdateState::AlreadyUpdated);
    // The copy has to be made before the call, so that it yields the same draws again.
    ChaCha12Rng replay = rng;
    EXPECT_TRUE(table.remove_tile(tiles, dirty, table, view, rng, 2, 2));
    EXPECT_EQ(tile(2, 2).kind(), TileKind::Empty);
    for (int64_t i = 0; i < 64; ++i) {
        // The draw is made for the occupied cell too, because the fill consumes one there as well;
        // skipping it would shift the materials expected for the cells after it.
        const Material drawn = to_material(MaterialKind::Dirt, replay);
        const Cell c = view.cell(2 * kCells + i % 8, 2 * kCells + i / 8);
        if (i == 1) {
            EXPECT_EQ(c, make_cell(kWater, UpdateState::AlreadyUpdated));
        } else {
            ASSERT_EQ(c, make_cell(drawn, UpdateState::NotUpdatedYet)) << i;
        }
    }
    EXPECT_EQ(g_calls.size(), 126u);  // 63 cells, two notifications each
    const UpdateRegion& record = dirty.record(1, 1);
    // The bounds span the whole tile, cells 2 * 8 = 16 to 23.
    EXPECT_EQ(record.min_x, 16u);
    EXPECT_EQ(record.max_x, 23u);
    EXPECT_EQ(record.min_y, 16u);
    EXPECT_EQ(record.max_y, 23u);

    g_calls.clear();
    EXPECT_FALSE(table.remove_tile(tiles, dirty, table, view, rng, 2, 2));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(StepTest, TileTheChunkDoesNotHoldIsFatal) {
    ASSERT_TRUE(set_tile(tile_map, TileKind::Dirt, {0, 0}));
    // This chunk's first tile is (128, 0), so tile (0, 0) would have local x -128, which the
    // conversion refuses.
    MaterialChunk other(1, 0);
    MaterialChunkView other_view(other);
    EXPECT_DEATH(table.remove_tile(tiles, dirty, table, other_view, rng, 0, 0),
                 "Failed to convert world tile position to chunk tile position");
}

}  // namespace
}  // namespace duskmire
