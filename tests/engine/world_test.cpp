/*
 * Checks how tiles, material cells and hooks of one World act on each other: free cells, masks
 * that count down, tile removal with its dirt fill, and the step. The fixture holds only chunk (0,
 * 0), so world and local coordinates are equal and any other chunk counts as missing. Cell writes
 * go through the chunk with the callback table, which reaches the tile map and the hooks by
 * runtime-checked borrows. Helpers drop their borrows before they return, and a test that holds
 * one across a write or a step expects the process to die.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/material_kind.h"
#include "engine/tile_chunk_view.h"
#include "engine/world.h"
#include "engine/world_callbacks.h"

namespace duskmire {
namespace {

// The tests count on 8 cells per tile side: offset 7 is the last cell, a tile has 64 cells, and
// 128 tiles make the 1024 cells of a chunk side.
constexpr int64_t kCells = CELLS_PER_TILE;

// A world with tile, wall and material chunk (0, 0) only.
class WorldTest : public ::testing::Test {
protected:
    // Declared before world because members are initialised in this order and world is built from
    // it.
    Shared<Hooks> hooks = Shared<Hooks>::make();
    World world{hooks, 7};

    void SetUp() override {
        world.tiles.borrow_mut()->insert({0, 0}, TileChunk({0, 0}));
        world.walls.borrow_mut()->insert({0, 0}, WallChunk({0, 0}));
        world.materials.chunks.insert({0, 0}, MaterialChunk(0, 0));
    }

    // Borrows the tile map mutably for this one statement, so it must not be called while a test
    // holds a borrow. A failed assert here ends the helper, not the calling test.
    void place(TileKind kind, int64_t x, int64_t y) {
        ASSERT_TRUE(set_tile(*world.tiles.borrow_mut(), kind, {x, y}));
    }
    // Returns a copy, so the borrow ends with the call. The lookup result is dereferenced
    // unchecked: ask only for tiles of chunk (0, 0).
    Tile tile(int64_t x, int64_t y) { return *get_tile(*world.tiles.borrow(), {x, y}); }
    // Changes the count alone and writes no mask cells, so a test can set up a count that does not
    // match the cells.
    void set_mask(int64_t x, int64_t y, TileMask mask) {
        get_tile_mut(*world.tiles.borrow_mut(), {x, y})->masked = mask;
    }

    MaterialChunk& chunk() { return *world.materials.chunks.get({0, 0}); }
    const WorldCallbacks& table() { return world.materials.callbacks; }
    // The casts need coordinates from 0 to 1023; a negative one would wrap to a huge index.
    Cell cell(int64_t x, int64_t y) {
        return chunk().cell({static_cast<uint64_t>(x), static_cast<uint64_t>(y)});
    }
    // Passes false as the last argument. The blocker test passes true instead, and there the free
    // check decides whether the write lands.
    void write(int64_t x, int64_t y, Material material) {
        chunk().set_material(table(), material, {static_cast<uint64_t>(x), static_cast<uint64_t>(y)},
                             false);
    }
    void take(int64_t x, int64_t y) {
        chunk().take_material(table(), {static_cast<uint64_t>(x), static_cast<uint64_t>(y)});
    }
    // Takes tile coordinates, unlike the cell helpers above. It hands over the world's own
    // generator, so the draws of a removal advance it.
    bool remove_tile(int64_t x, int64_t y) {
        return table().remove_tile(table(), chunk(), world.materials.rng, x, y);
    }
    bool mask_tile(int64_t x, int64_t y) {
        return table().mask_tile(table(), chunk(), world.materials.rng, x, y);
    }
    // Counts the cell changes the hooks see.
    std::shared_ptr<std::vector<MaterialChange>> record_changes() {
        // Shared with the hook, which stays registered after this helper returns and would
        // otherwise push into a dead vector.
        auto changes = std::make_shared<std::vector<MaterialChange>>();
        hooks.borrow_mut()->cell_changed_hooks.insert(
            [changes](int32_t, int32_t, uint64_t, uint64_t, int64_t, int64_t, MaterialChange c) {
                changes->push_back(c);
            });
        return changes;
    }
};

const Material kMaskKeep = Material::plain(MaterialTag::MaskKeep);
const Material kFlammableMask = Material::plain(MaterialTag::FlammableMaskKeep);
const Material kWater = Material::water({FlowDirection::Left});

// ---- is_tile_free and tile_kind_at, over the shared map and over the step's view ----

struct FreeCase {
    const char* name;
    int64_t x, y;  // world cell
    bool free;
};

// Stone A at tile (5, 5) alone; stone B at (20, 5) under stone (20, 4) and left of stone
// (21, 5); a torch at (30, 5); a masked stone at (40, 5); stones at the chunk's right edge
// (127, 5) and top-left corner (0, 0), whose outer neighbours lie in missing chunks.
const FreeCase kFreeCases[] = {
    {"no tile chunk", -3, 44, false},
    {"empty tile", 1 * kCells + 3, 1 * kCells + 3, true},
    {"torch", 30 * kCells + 4, 5 * kCells + 4, true},
    {"masked block", 40 * kCells + 3, 5 * kCells + 3, true},
    {"top row under empty", 5 * kCells + 3, 5 * kCells, true},
    {"inner cell", 5 * kCells + 3, 5 * kCells + 3, false},
    {"bottom row middle", 5 * kCells + 3, 5 * kCells + 7, false},
    {"right column, empty right", 5 * kCells + 7, 5 * kCells + 4, true},
    {"left column, empty left", 5 * kCells + 0, 5 * kCells + 4, true},
    {"bottom right corner", 5 * kCells + 7, 5 * kCells + 7, true},
    {"top row under stone", 20 * kCells + 3, 5 * kCells, false},
    {"top left under stone, empty left", 20 * kCells + 0, 5 * kCells, true},
    {"right column, stone right", 20 * kCells + 7, 5 * kCells + 3, false},
    {"right column, right chunk missing", 127 * kCells + 7, 5 * kCells + 3, false},
    {"left column, left chunk missing", 0, 3, false},
    {"top row, chunk above missing", 3, 0, false},
};

class TileFreeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        for (const auto& [x, y] : {std::pair{5, 5}, {20, 5}, {20, 4}, {21, 5}, {40, 5}, {127, 5},
                                  {0, 0}}) {
            place(TileKind::Stone, x, y);
        }
        place(TileKind::Torch, 30, 5);
        // Sets a count of 64 over cells that hold nothing, so even the inner cell (3, 3) of this
        // stone is free, while the same cell of the stone at (5, 5) is not.
        set_mask(40, 5, TileMask::amount(64));
    }
};

TEST_F(TileFreeTest, RowsOverTheSharedMap) {
    for (const FreeCase& c : kFreeCases) {
        EXPECT_EQ(table().is_tile_free(c.x, c.y), c.free) << c.name;
    }
}

TEST_F(TileFreeTest, RowsOverTheStepView) {
    FullnessView fullness;
    const StepCallbacks step = make_step_callbacks(fullness);
    // The step's callbacks take this view as an argument instead of borrowing the shared map, yet
    // must give the same answer for each row of the table.
    const UnsafeTiles view = make_unsafe_tiles(*world.tiles.borrow_mut());
    for (const FreeCase& c : kFreeCases) {
        EXPECT_EQ(step.is_tile_free(view, c.x, c.y), c.free) << c.name;
    }
}

TEST_F(TileFreeTest, LoneBlockFreesItsTopRowAndSides) {
    int free_cells = 0;
    for (int64_t ly = 0; ly < kCells; ++ly) {
        for (int64_t lx = 0; lx < kCells; ++lx) {
            const bool free = table().is_tile_free(5 * kCells + lx, 5 * kCells + ly);
            // The bottom row has no term of its own: its two corners are free through the side
            // columns, and its six middle cells are not. Row 0 gives 8 free cells, and each side
            // column adds the 7 below it.
            const bool expected = ly == 0 || lx == 0 || lx == 7;
            EXPECT_EQ(free, expected) << lx << "," << ly;
            free_cells += free ? 1 : 0;
        }
    }
    EXPECT_EQ(free_cells, 8 + 7 + 7);  // the 6 bottom middle and 36 inner cells are not free
}

TEST_F(TileFreeTest, TileKindAt) {
    FullnessView fullness;
    const StepCallbacks step = make_step_callbacks(fullness);
    struct KindCase {
        int64_t x, y;
        uint8_t kind;
    };
    // Coordinates are cells, so 1023 is the last one in the chunk and 1024 is already outside.
    // Cell -1 has to round down to tile -1: dividing towards zero would give tile (0, 0), which
    // holds stone here, and the answer would be 4 instead of 6.
    const KindCase cases[] = {
        {-1, 0, 6}, {0, -1, 6}, {1024, 0, 6},  // no tile chunk
        {5 * kCells, 5 * kCells, 4}, {5 * kCells + 7, 5 * kCells + 7, 4},
        {30 * kCells + 2, 5 * kCells + 6, 5}, {1023, 1023, 0},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(table().tile_kind_at(c.x, c.y), c.kind) << c.x << "," << c.y;
    }
    const UnsafeTiles view = make_unsafe_tiles(*world.tiles.borrow_mut());
    for (const KindCase& c : cases) {
        EXPECT_EQ(step.tile_kind_at(view, c.x, c.y), c.kind) << c.x << "," << c.y;
    }
}

TEST_F(WorldTest, BlockerRefusesAnOtherwiseFreeCell) {
    std::vector<std::pair<int64_t, int64_t>> asked;
    // Returning false vetoes the cell, so column 12 is refused although its tile is empty.
    hooks.borrow_mut()->blocker_hooks.insert([&asked](int64_t x, int64_t y) {
        asked.emplace_back(x, y);
        return x != 12;
    });
    EXPECT_FALSE(table().is_tile_free(12, 3));
    chunk().set_material(table(), kWater, {12, 3}, true);
    EXPECT_EQ(cell(12, 3), EMPTY_CELL);
    chunk().set_material(table(), kWater, {13, 3}, true);
    EXPECT_TRUE(cell_has_material(cell(13, 3)));
    // The first entry comes from the direct query, the other two from the writes that passed true.
    // Each check asks the blocker once, and the refused write at (12, 3) left its cell empty.
    EXPECT_EQ(asked, (std::vector<std::pair<int64_t, int64_t>>{{12, 3}, {12, 3}, {13, 3}}));
}

TEST_F(WorldTest, OutsideCallbacksRunTheListeners) {
    std::vector<std::string> calls;
    hooks.borrow_mut()->material_set_hooks.insert(
        [&calls](int32_t cx, int32_t cy, uint64_t lx, uint64_t ly, OptionalMaterial m) {
            calls.push_back("set " + std::to_string(cx) + "," + std::to_string(cy) + " " +
                            std::to_string(lx) + "," + std::to_string(ly) + " " + to_string(m));
        });
    hooks.borrow_mut()->cell_changed_hooks.insert(
        [&calls](int32_t cx, int32_t cy, uint64_t lx, uint64_t ly, int64_t wx, int64_t wy,
                 MaterialChange c) {
            calls.push_back("changed " + std::to_string(cx) + "," + std::to_string(cy) + " " +
                            std::to_string(lx) + "," + std::to_string(ly) + " " +
                            std::to_string(wx) + "," + std::to_string(wy) + " " +
                            to_string(c.old_material) + " -> " + to_string(c.new_material));
        });
    // The cell lies in the empty tile (2, 112), so no mask count is involved. Its x and y differ,
    // which makes swapped arguments show up in the text. Both the write and the take report the
    // set first and the change second, and a take reports None as the new material.
    write(17, 900, kWater);
    take(17, 900);
    const std::vector<std::string> expected = {
        "set 0,0 17,900 Some(Water(Liquid { flow_direction: Left }))",
        "changed 0,0 17,900 17,900 None -> Some(Water(Liquid { flow_direction: Left }))",
        "set 0,0 17,900 None",
        "changed 0,0 17,900 17,900 Some(Water(Liquid { flow_direction: Left })) -> None",
    };
    EXPECT_EQ(calls, expected);
}

// ---- masks ----

TEST_F(WorldTest, MaskedStoneCountsDownToRemoval) {
    // The second stone is there to show reshaping: it starts as a right end because it has a
    // neighbour on its left.
    place(TileKind::Stone, 5, 5);
    place(TileKind::Stone, 6, 5);
    EXPECT_EQ(tile(6, 5).tile_type, TileType::stone(BlockShape::EndRight));

    // Masking fills the 64 cells with mask material and sets the count to match, so from here on
    // each taken cell lowers the count by one.
    ASSERT_TRUE(mask_tile(5, 5));
    EXPECT_EQ(tile(5, 5).masked, TileMask::amount(64));
    for (int64_t y = 0; y < kCells; ++y) {
        for (int64_t x = 0; x < kCells; ++x) {
            ASSERT_EQ(cell(5 * kCells + x, 5 * kCells + y),
                      make_cell(kMaskKeep, UpdateState::NotUpdatedYet));
        }
    }
    // Empty 63 of the 64 cells.
    for (int64_t i = 0; i < 63; ++i) take(5 * kCells + i % kCells, 5 * kCells + i / kCells);
    // 64 - 63 = 1: the tile stays stone as long as one mask cell is left.
    EXPECT_EQ(tile(5, 5).masked, TileMask::amount(1));
    EXPECT_EQ(tile(5, 5).kind(), TileKind::Stone);

    // Index 63 is cell (7, 7), the one the loop left out. Taking it brings the count from 1 to 0,
    // which turns the tile Empty and clears its mask in the same call.
    take(5 * kCells + 7, 5 * kCells + 7);
    EXPECT_EQ(tile(5, 5).kind(), TileKind::Empty);
    EXPECT_EQ(tile(5, 5).masked, TileMask::no());
    // The neighbour was reshaped.
    EXPECT_EQ(tile(6, 5).tile_type, TileType::stone(BlockShape::Alone));
    EXPECT_EQ(tile(6, 5).style, 13);
}

// One change of a single cell inside a masked tile whose count starts at 10. The count drops to 9
// when a mask cell of either kind gives way to something else or to nothing. It stays at 10
// otherwise, even when a mask cell is put into an empty cell: the count never rises.
struct CountCase {
    const char* name;
    OptionalMaterial before;
    OptionalMaterial after;
    uint8_t count_after;
};

TEST_F(WorldTest, MaskCountChangesTable) {
    const CountCase cases[] = {
        {"mask emptied", kMaskKeep, OptionalMaterial::none(), 9},
        {"mask replaced by water", kMaskKeep, kWater, 9},
        {"flammable mask replaced by fire", kFlammableMask, Material::fire({100, 40}), 9},
        {"mask to the other mask", kMaskKeep, kFlammableMask, 10},
        {"flammable to mask", kFlammableMask, kMaskKeep, 10},
        {"mask into an empty cell", OptionalMaterial::none(), kMaskKeep, 10},
        {"water replaced by sand", kWater, Material::plain(MaterialTag::Sand1), 10},
        {"water emptied", kWater, OptionalMaterial::none(), 10},
    };
    place(TileKind::Stone, 5, 5);
    const int64_t x = 5 * kCells + 2;
    const int64_t y = 5 * kCells + 3;
    for (const CountCase& c : cases) {
        // Reset for each case so that they don't add up. Starting at 10 also keeps a drop by one
        // far from 0, where the tile would be removed.
        set_mask(5, 5, TileMask::amount(10));
        // Stored straight into the array, row by row with 1024 cells to a row, so that no callback
        // runs and the starting material leaves the count alone. Here x = 42 and y = 43 give index
        // 42 + 43 * 1024 = 44074.
        chunk().cells[x + y * 1024] =
            c.before.has_value() ? make_cell(c.before.value(), UpdateState::NotUpdatedYet) : EMPTY_CELL;
        if (c.after.has_value()) {
            write(x, y, c.after.value());
        } else {
            take(x, y);
        }
        EXPECT_EQ(tile(5, 5).masked, TileMask::amount(c.count_after)) << c.name;
        EXPECT_EQ(tile(5, 5).kind(), TileKind::Stone) << c.name;
    }
}

TEST_F(WorldTest, UnmaskedTileIgnoresMaskCells) {
    place(TileKind::Stone, 5, 5);
    // Mask material in a tile without a mask has no count to lower, so taking it again must
    // neither start a count nor remove the stone.
    write(5 * kCells, 5 * kCells, kMaskKeep);
    take(5 * kCells, 5 * kCells);
    EXPECT_EQ(tile(5, 5).masked, TileMask::no());
    EXPECT_EQ(tile(5, 5).kind(), TileKind::Stone);
}

TEST_F(WorldTest, MaskTileByKind) {
    // An empty fill means that masking sets the count to 64 but writes no cells.
    struct Case {
        TileKind kind;
        OptionalMaterial fill;
    };
    const Case cases[] = {
        {TileKind::Wood, kFlammableMask},
        {TileKind::Stone, kMaskKeep},
        {TileKind::Dirt, OptionalMaterial::none()},
        {TileKind::Grass, OptionalMaterial::none()},
        {TileKind::Torch, OptionalMaterial::none()},
    };
    // Tiles go to columns 2, 4, 6, 8 and 10, leaving a gap so that no case has a neighbour from
    // the one before.
    int64_t tx = 2;
    for (const Case& c : cases) {
        place(c.kind, tx, 9);
        write(tx * kCells + 1, 9 * kCells + 1, kWater);  // replaced by a mask cell or kept
        // Registered after the water write, so the list holds only what masking does. Recorders of
        // earlier cases stay registered, but each fills its own list.
        const auto changes = record_changes();
        EXPECT_TRUE(mask_tile(tx, 9)) << to_string(c.kind);
        EXPECT_EQ(tile(tx, 9).masked, TileMask::amount(64)) << to_string(c.kind);
        if (c.fill.has_value()) {
            EXPECT_EQ(changes->size(), 64u) << to_string(c.kind);
            // Cells are filled row by row, so the water at local (1, 1) is change 1 + 1 * 8 = 9,
            // and its old material shows that masking overwrites what was there.
            EXPECT_EQ(changes->at(9), (MaterialChange{kWater, c.fill})) << to_string(c.kind);
            for (int64_t i = 0; i < 64; ++i) {
                ASSERT_EQ(cell_material(cell(tx * kCells + i % 8, 9 * kCells + i / 8)),
                          c.fill.value());
            }
        } else {
            EXPECT_TRUE(changes->empty()) << to_string(c.kind);
            EXPECT_EQ(cell(tx * kCells, 9 * kCells), EMPTY_CELL);
            // Masked without cells: every cell counts as free.
            EXPECT_TRUE(table().is_tile_free(tx * kCells + 3, 9 * kCells + 3));
        }
        tx += 2;
    }
}

TEST_F(WorldTest, MaskTileRefuses) {
    place(TileKind::Stone, 5, 5);
    // A count of 3 instead of 64 makes a wrongly accepted second masking visible, since that would
    // set it back to 64.
    set_mask(5, 5, TileMask::amount(3));
    const auto changes = record_changes();
    EXPECT_FALSE(mask_tile(5, 5));                   // already masked
    EXPECT_EQ(tile(5, 5).masked, TileMask::amount(3));
    EXPECT_FALSE(mask_tile(6, 5));                   // empty
    EXPECT_FALSE(mask_tile(-1, 5));                  // no chunk
    EXPECT_TRUE(changes->empty());
}

// ---- remove_tile ----

TEST_F(WorldTest, RemoveTorchFillsFreeEmptyCellsWithDirt) {
    place(TileKind::Torch, 5, 5);
    // Local cell (2, 0), index 2 in the loop below. A torch does not block its cells, so water can
    // already be there.
    write(5 * kCells + 2, 5 * kCells + 0, kWater);  // a taken cell keeps its material
    // Vetoes local cell (3, 7), which is index 7 * 8 + 3 = 59 in the loop below; that cell has to
    // stay empty.
    hooks.borrow_mut()->blocker_hooks.insert(
        [](int64_t x, int64_t y) { return !(x == 5 * kCells + 3 && y == 5 * kCells + 7); });
    std::vector<std::string> events;
    hooks.borrow_mut()->tile_removed_hooks.insert(
        [&events](const WorldCallbacks&, MaterialChunk& c, ChaCha12Rng&, int64_t x, int64_t y) {
            events.push_back("removed " + std::to_string(c.chunk_x) + " " + std::to_string(x) +
                             "," + std::to_string(y));
        });
    // Answers true, so the removal hook and this filter both run; the events checked below put the
    // hook first.
    hooks.borrow_mut()->tile_removed_filters.insert(
        [&events](const WorldCallbacks&, MaterialChunk&, ChaCha12Rng&, int64_t x, int64_t y) {
            events.push_back("filter " + std::to_string(x) + "," + std::to_string(y));
            return true;
        });

    // A copy taken before the removal starts from the same state, so it can repeat the draws and
    // predict the material of each cell.
    ChaCha12Rng replay = world.materials.rng;
    EXPECT_TRUE(remove_tile(5, 5));
    EXPECT_EQ(tile(5, 5).kind(), TileKind::Empty);
    EXPECT_EQ(events, (std::vector<std::string>{"removed 0 5,5", "filter 5,5"}));

    // One draw per cell in row order, whether or not the cell takes it.
    for (int64_t i = 0; i < 64; ++i) {
        const int64_t x = 5 * kCells + i % 8;
        const int64_t y = 5 * kCells + i / 8;
        // Has to come before the branches: cells 2 and 59 use up their draw too, and skipping it
        // would shift the prediction for the cells after them.
        const Material drawn = to_material(MaterialKind::Dirt, replay);
        if (i == 2) {
            EXPECT_EQ(cell_material(cell(x, y)), kWater);
        } else if (i == 7 * 8 + 3) {
            EXPECT_EQ(cell(x, y), EMPTY_CELL);
        } else {
            ASSERT_EQ(cell(x, y), make_cell(drawn, UpdateState::NotUpdatedYet)) << i;
            ASSERT_TRUE(is_granular(drawn.tag) && drawn.tag >= MaterialTag::Dirt1);
        }
    }
    // Equal next values show that the removal drew exactly as much as these 64 conversions and
    // nothing more.
    EXPECT_EQ(world.materials.rng.next_u64(), replay.next_u64());
}

TEST_F(WorldTest, RemoveEmptyTileStillRunsTheFilters) {
    std::vector<std::string> events;
    // Must stay silent in this test, because no tile is actually removed.
    hooks.borrow_mut()->tile_removed_hooks.insert(
        [&events](const WorldCallbacks&, MaterialChunk&, ChaCha12Rng&, int64_t, int64_t) {
            events.push_back("removed");
        });
    // The insertion order matters: the filter answering false goes in first and stops the chain.
    for (const bool answer : {false, true}) {
        hooks.borrow_mut()->tile_removed_filters.insert(
            [&events, answer](const WorldCallbacks&, MaterialChunk&, ChaCha12Rng&, int64_t,
                              int64_t) {
                events.push_back(answer ? "yes" : "no");
                return answer;
            });
    }
    // Neither call finds a tile to remove, but each still asks the filters and logs one "no". No
    // dirt is laid either.
    EXPECT_FALSE(remove_tile(5, 5));   // empty
    EXPECT_FALSE(remove_tile(-3, 5));  // no chunk
    // The first filter says no, so the second never runs.
    EXPECT_EQ(events, (std::vector<std::string>{"no", "no"}));
    EXPECT_EQ(cell(5 * kCells, 5 * kCells), EMPTY_CELL);
}

TEST_F(WorldTest, RemoveStoneReshapesNeighbours) {
    place(TileKind::Stone, 5, 5);
    place(TileKind::Stone, 5, 6);
    EXPECT_EQ(tile(5, 6).tile_type, TileType::stone(BlockShape::EndBottom));
    // The tile has to be gone before its cells are filled: while the stone stands, inner cells
    // such as (3, 3) are not free and would get no dirt.
    EXPECT_TRUE(remove_tile(5, 5));
    EXPECT_EQ(tile(5, 6).tile_type, TileType::stone(BlockShape::Alone));
    // Every cell of the removed block was empty and free: all 64 hold dirt now.
    for (int64_t i = 0; i < 64; ++i) {
        ASSERT_TRUE(cell_has_material(cell(5 * kCells + i % 8, 5 * kCells + i / 8)));
    }
}

// ---- borrows ----

TEST_F(WorldTest, CellWriteWhileTilesAreBorrowedIsFatal) {
    // The statement runs in a child process, so the borrow held in it never reaches the fixture.
    // Cell (3, 3) is in an empty tile, which shows that a cell write needs the tile map mutably
    // even where no mask count can change.
    EXPECT_DEATH(
        {
            const auto held = world.tiles.borrow();
            write(3, 3, kWater);
        },
        "already borrowed");
    // A free check only reads the tiles, so it clashes with a mutable borrow. The message differs
    // from the one above, and neither pattern matches the other's text.
    EXPECT_DEATH(
        {
            const auto held = world.tiles.borrow_mut();
            table().is_tile_free(3, 3);
        },
        "already mutably borrowed");
}

// ---- World::new and World::step ----

TEST(World, NewWorldIsEmpty) {
    // Lives outside the block so that its use count can be read again once the world is destroyed.
    // Falling back to 1 proves that the world leaves no reference behind, for example through a
    // cycle.
    auto hooks = Shared<Hooks>::make();
    {
        World world(hooks, 1234);
        EXPECT_TRUE(world.tiles.borrow()->empty());
        EXPECT_TRUE(world.walls.borrow()->empty());
        EXPECT_TRUE(world.materials.chunks.empty());
        EXPECT_EQ(world.tick, 0u);
        // Matching first draws show that the seed is used as given and that building the world
        // draws nothing.
        ChaCha12Rng same(1234);
        EXPECT_EQ(world.materials.rng.next_u64(), same.next_u64());
        EXPECT_EQ(world.make_unsafe_tiles_timer.name(), "MakeUnsafeTiles");
        EXPECT_EQ(world.make_unsafe_hooks_timer.name(), "MakeUnsafeHooks");
        const MaterialStepTimers& t = world.material_step_timers;
        const std::vector<std::string> names = {
            t.gather_active.name(),        t.make_unsafe_chunks.name(), t.produce_element_list.name(),
            t.produce_buckets.name(),      t.iter_buckets.name(),       t.apply_to_real.name()};
        EXPECT_EQ(names, (std::vector<std::string>{"GatherActive", "MakeUnsafeChunks",
                                                   "ProduceElementList", "ProduceBuckets",
                                                   "IterBuckets", "ApplyToReal"}));
        // Only the outside callbacks keep the hooks.
        EXPECT_GT(hooks.use_count(), 1);
    }
    EXPECT_EQ(hooks.use_count(), 1);
}

TEST_F(WorldTest, StepCountsTicksAndWraps) {
    world.step(hooks, FullnessView{});
    EXPECT_EQ(world.tick, 1u);
    // The largest 32-bit value, so the next step wraps the counter to 0 instead of failing.
    world.tick = 4294967295u;
    world.step(hooks, FullnessView{});
    EXPECT_EQ(world.tick, 0u);
    // Two steps, one sample each.
    EXPECT_EQ(world.make_unsafe_tiles_timer.sample_count(), 2u);
    EXPECT_EQ(world.make_unsafe_hooks_timer.sample_count(), 2u);
    // The tile map is released again.
    EXPECT_NO_FATAL_FAILURE(world.tiles.borrow_mut());
}

TEST_F(WorldTest, StepRunsDeferredActionsOnceInOrder) {
    std::vector<std::string> ran;
    // Borrows the hooks mutably for the push alone, which is what allows an action to call it
    // during a step.
    const auto queue = [this](Hooks::DeferredAction action) {
        hooks.borrow_mut()->deferred_actions.push_back(std::move(action));
    };
    queue([&](MaterialChunks& materials) {
        ran.push_back("first " + std::to_string(materials.chunks.size()));
        // Hooks are free while actions run; this one waits for the next step.
        queue([&](MaterialChunks&) { ran.push_back("queued by first"); });
    });
    queue([&](MaterialChunks& materials) {
        // Compares addresses: actions get the world's own materials, not a copy, so their changes
        // last.
        EXPECT_EQ(&materials, &world.materials);
        ran.push_back("second");
    });

    world.step(hooks, FullnessView{});
    EXPECT_EQ(ran, (std::vector<std::string>{"first 1", "second"}));
    // The two actions that ran are gone, and the one left is what the first of them queued. The
    // step doesn't run actions added while it works through the list, so an action that queues
    // itself again cannot loop forever.
    EXPECT_EQ(hooks.borrow()->deferred_actions.size(), 1u);

    world.step(hooks, FullnessView{});
    EXPECT_EQ(ran, (std::vector<std::string>{"first 1", "second", "queued by first"}));
    EXPECT_TRUE(hooks.borrow()->deferred_actions.empty());
}

TEST_F(WorldTest, DeferredActionsRunWhileTheTilesAreBorrowed) {
    // An action may use the materials and the hooks, but the step still holds the tile map mutably
    // at that point, so even a shared borrow of it is fatal.
    hooks.borrow_mut()->deferred_actions.push_back(
        [this](MaterialChunks&) { (void)world.tiles.borrow(); });
    EXPECT_DEATH(world.step(hooks, FullnessView{}), "already mutably borrowed");
}

TEST_F(WorldTest, StepBorrowConflictsAreFatal) {
    // A step needs the tiles and the hooks mutably, so a mere reader of either one, held by the
    // caller, is enough to stop it.
    EXPECT_DEATH(
        {
            const auto held = world.tiles.borrow();
            world.step(hooks, FullnessView{});
        },
        "already borrowed");
    EXPECT_DEATH(
        {
            const auto held = hooks.borrow();
            world.step(hooks, FullnessView{});
        },
        "already borrowed");
}

}  // namespace
}  // namespace duskmire
