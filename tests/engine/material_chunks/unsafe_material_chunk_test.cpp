#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <tuple>
#include <vector>

#include "engine/fullness_map.h"
#include "engine/material_chunks/rules/fire_rules.h"
#include "engine/material_chunks/rules/gas_rules.h"
#include "engine/material_chunks/rules/liquid_rules.h"
#include "engine/material_kind.h"

#include "engine/material_chunks/sim_world.h"

namespace duskmire {
namespace {

using testing_support::ChunkFullness;
using testing_support::RuleBench;
using testing_support::SimWorld;

const Material kSand = Material::plain(MaterialTag::Sand1);
const Material kStone = Material::plain(MaterialTag::Stone);
const Material kWater = Material::water({FlowDirection::Right});

// The notifications a task makes, in order.
struct Event {
    bool is_change;  // on_cell_changed, else on_material_set
    int32_t chunk_x, chunk_y;
    uint64_t local_x, local_y;
    MaterialChange change;  // on_material_set: only new_material
};
thread_local std::vector<Event>* recorded_events = nullptr;

void record_set(const UnsafeTiles&, int32_t cx, int32_t cy, uint64_t lx, uint64_t ly,
                OptionalMaterial new_material) {
    recorded_events->push_back({false, cx, cy, lx, ly, {OptionalMaterial::none(), new_material}});
}
void record_change(FullnessView&, const UnsafeTiles&, int32_t cx, int32_t cy, uint64_t lx,
                   uint64_t ly, int64_t, int64_t, MaterialChange change) {
    recorded_events->push_back({true, cx, cy, lx, ly, change});
}

// Chunks (-1, 0) and (0, 0) with empty tiles; the task works on chunk (0, 0), region (0, 0).
class UnsafeMaterialChunkTest : public ::testing::Test {
protected:
    SimWorld sim;
    FullnessView fullness;
    std::vector<Event> events;

    void SetUp() override {
        sim.add_chunk(-1, 0);
        sim.add_chunk(0, 0);
        recorded_events = &events;
    }
    void TearDown() override { recorded_events = nullptr; }

    StepCallbacks recording_table() {
        StepCallbacks table = make_step_callbacks(fullness);
        table.on_material_set = record_set;
        table.on_cell_changed = record_change;
        return table;
    }
    RuleBench bench() { return RuleBench(sim, {0, 0}, -64, -64, 1, recording_table()); }
};

TEST_F(UnsafeMaterialChunkTest, MissingChunkReadsEmptyAndOccupied) {
    RuleBench b = bench();
    EXPECT_FALSE(b.access().get_material(5, -1).has_value());
    EXPECT_TRUE(b.access().is_occupied(5, -1));
    EXPECT_TRUE(b.access().is_occupied(-1025, 5));
    EXPECT_FALSE(b.access().is_occupied(-1024, 5));
    EXPECT_FALSE(b.access().set_material_at(5, -1, kSand));
    EXPECT_EQ(b.access().take_material_at(5, -1), EMPTY_CELL);
    EXPECT_FALSE(b.access().swap_here_with(5, 0, 5, -1));
    EXPECT_FALSE(b.access().swap_cells(5, 0, 5, -1));
    EXPECT_TRUE(events.empty());
}

TEST_F(UnsafeMaterialChunkTest, WorldCellsResolveToTheirChunks) {
    sim.add_chunk(-2, 0);
    {
        RuleBench b = bench();
        EXPECT_TRUE(b.access().set_material_at(-1024, 3, kSand));
        EXPECT_TRUE(b.access().set_material_at(-1025, 3, kStone));
        EXPECT_TRUE(b.access().set_material_at(1023, 3, kWater));
    }
    EXPECT_EQ(sim.world().materials.chunks.get({-1, 0})->cell({0, 3}),
              make_cell(kSand, UpdateState::AlreadyUpdated));
    EXPECT_EQ(sim.world().materials.chunks.get({-2, 0})->cell({1023, 3}),
              make_cell(kStone, UpdateState::AlreadyUpdated));
    EXPECT_EQ(sim.world().materials.chunks.get({0, 0})->cell({1023, 3}),
              make_cell(kWater, UpdateState::AlreadyUpdated));
}

TEST_F(UnsafeMaterialChunkTest, SwapInsideTheChunkMarksBothAndRecordsFilledCellsOnly) {
    sim.put(10, 10, kSand);
    RuleBench b = bench();
    EXPECT_TRUE(b.access().swap_here_with(10, 10, 10, 11));
    EXPECT_TRUE(cell_is_empty(sim.cell(10, 10)));
    EXPECT_EQ(sim.cell(10, 11), make_cell(kSand, UpdateState::AlreadyUpdated));
    const UpdateRegion& record = b.grid().record(1, 1);
    EXPECT_TRUE(record.active);
    EXPECT_EQ((std::array{record.min_x, record.max_x, record.min_y, record.max_y}),
              (std::array<uint64_t, 4>{10, 10, 11, 11}));
    ASSERT_EQ(events.size(), 4u);  // set a, set b, change a, change b
    EXPECT_FALSE(events[0].is_change);
    EXPECT_EQ(events[0].change.new_material, OptionalMaterial::none());
    EXPECT_EQ(events[1].change.new_material, OptionalMaterial(kSand));
    EXPECT_EQ(events[2].change, (MaterialChange{kSand, OptionalMaterial::none()}));
    EXPECT_EQ(events[3].change, (MaterialChange{OptionalMaterial::none(), kSand}));
}

TEST_F(UnsafeMaterialChunkTest, SwapAcrossAChunkBorderKeepsStatesAndNotifiesEachCellTwice) {
    sim.put(0, 5, kSand);  // NotUpdatedYet
    sim.put_raw(-1, 6, make_cell(kWater, UpdateState::AlreadyUpdated));
    RuleBench b = bench();
    EXPECT_TRUE(b.access().swap_here_with(0, 5, -1, 6));
    EXPECT_EQ(sim.cell(-1, 6), make_cell(kSand, UpdateState::NotUpdatedYet));
    EXPECT_EQ(sim.cell(0, 5), make_cell(kWater, UpdateState::AlreadyUpdated));

    ASSERT_EQ(events.size(), 8u);  // take own, take target, set own, set target; two calls each
    EXPECT_EQ(events[1].change, (MaterialChange{kSand, OptionalMaterial::none()}));
    EXPECT_EQ(events[3].chunk_x, -1);
    EXPECT_EQ(events[3].change, (MaterialChange{kWater, OptionalMaterial::none()}));
    EXPECT_EQ(events[5].change, (MaterialChange{OptionalMaterial::none(), kWater}));
    EXPECT_EQ(events[7].change, (MaterialChange{OptionalMaterial::none(), kSand}));
    EXPECT_EQ(events[7].local_x, 1023u);

    // Both cells are recorded: the own one in record (1, 1), the other in record (0, 1).
    EXPECT_TRUE(b.grid().record(1, 1).active);
    const UpdateRegion& other = b.grid().record(0, 1);
    EXPECT_TRUE(other.active);
    EXPECT_EQ((std::array{other.min_x, other.min_y}), (std::array<uint64_t, 2>{1023, 6}));
}

TEST_F(UnsafeMaterialChunkTest, SwapCellsMovesTheLiquidAside) {
    sim.put(20, 21, kWater);
    sim.put(19, 20, kSand);
    RuleBench b = bench();
    EXPECT_TRUE(b.access().swap_cells(20, 21, 21, 20));
    EXPECT_EQ(sim.cell(21, 20), make_cell(kWater, UpdateState::AlreadyUpdated));
    EXPECT_TRUE(cell_is_empty(sim.cell(20, 21)));
    EXPECT_EQ(sim.cell(19, 20), make_cell(kSand, UpdateState::NotUpdatedYet));
}

TEST_F(UnsafeMaterialChunkTest, TakeHereReportsButDoesNotRecord) {
    sim.put(30, 30, kSand);
    RuleBench b = bench();
    EXPECT_EQ(b.access().take_material_here(30, 30), make_cell(kSand, UpdateState::NotUpdatedYet));
    EXPECT_EQ(sim.cell(30, 30), EMPTY_CELL);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].change, (MaterialChange{kSand, OptionalMaterial::none()}));
    for (const UpdateRegion& record : b.grid().records()) EXPECT_FALSE(record.active);
}

TEST_F(UnsafeMaterialChunkTest, MarksOnEmptyAndFilledCells) {
    sim.put(40, 40, kSand);
    RuleBench b = bench();
    b.access().mark_updated_here(41, 40);  // empty: nothing
    EXPECT_EQ(sim.cell(41, 40), EMPTY_CELL);
    EXPECT_FALSE(b.grid().record(1, 1).active);

    b.access().mark_dirty(41, 40);  // records without writing
    EXPECT_EQ(sim.cell(41, 40), EMPTY_CELL);
    EXPECT_TRUE(b.grid().record(1, 1).active);

    b.access().mark_updated_here(40, 40);
    EXPECT_EQ(sim.cell(40, 40), make_cell(kSand, UpdateState::AlreadyUpdated));
    EXPECT_EQ(b.grid().record(1, 1).min_x, 40u);
    EXPECT_TRUE(events.empty());
}

TEST_F(UnsafeMaterialChunkTest, SetHereStoresAlreadyUpdatedAndRecords) {
    RuleBench b = bench();
    b.access().set_material_here(7, 8, kWater);
    EXPECT_EQ(sim.cell(7, 8), make_cell(kWater, UpdateState::AlreadyUpdated));
    EXPECT_TRUE(b.grid().record(1, 1).active);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].change, (MaterialChange{OptionalMaterial::none(), kWater}));
}

TEST_F(UnsafeMaterialChunkTest, TileQueriesGoThroughTheStepTable) {
    sim.set_block(TileKind::Stone, 3, 3);
    RuleBench b = bench();
    EXPECT_EQ(b.access().tile_kind_at(24, 24), static_cast<uint8_t>(TileKind::Stone));
    EXPECT_EQ(b.access().tile_kind_at(24, -1), NO_TILE_KIND);
    EXPECT_TRUE(b.access().is_occupied(27, 28));   // inside the block
    EXPECT_FALSE(b.access().is_occupied(27, 24));  // its top row, open above
}

TEST_F(UnsafeMaterialChunkTest, ScanReadOutOfBoundsIsFatal) {
    RuleBench b = bench();
    EXPECT_DEATH(b.access().get_material_record(0, 1024),
                 "get_material_record called with out of bounds position: ChunkMaterialPosition "
                 "\\{ x: 0, y: 1024 \\}");
}

// The own-chunk access records its cells by chunk-local cell, without a bounds test: every
// cell it reaches must lie in the chunk and in the grid's block (576 cells from its origin).
// It runs the engine's callbacks without asking the table, so another table never gets it.
TEST_F(UnsafeMaterialChunkTest, OwnChunkCellsOnlyWhereEveryReachedCellIsInTheChunkAndBlock) {
    struct Case {
        uint64_t x, y;
        bool own_only;
    };
    {
        SCOPED_TRACE("block from (448, 448): the chunk's edges bound it");
        RuleBench b(sim, {0, 0}, 448, 448, 1, make_step_callbacks(fullness));
        for (const Case& c : {Case{1020, 1020, true}, Case{451, 451, true}, Case{800, 800, true},
                              Case{1021, 800, false}, Case{800, 1021, false},
                              Case{450, 800, false}, Case{800, 450, false},
                              Case{1023, 1023, false}}) {
            EXPECT_EQ(b.access().reaches_only_own_chunk(c.x, c.y), c.own_only)
                << "(" << c.x << ", " << c.y << ")";
        }
    }
    {
        SCOPED_TRACE("block from (-64, -64): the chunk's edge and the block's end bound it");
        RuleBench b(sim, {0, 0}, -64, -64, 1, make_step_callbacks(fullness));
        for (const Case& c : {Case{3, 3, true}, Case{508, 508, true}, Case{300, 300, true},
                              Case{2, 300, false}, Case{300, 2, false}, Case{509, 300, false},
                              Case{300, 509, false}, Case{0, 0, false}, Case{1020, 1020, false}}) {
            EXPECT_EQ(b.access().reaches_only_own_chunk(c.x, c.y), c.own_only)
                << "(" << c.x << ", " << c.y << ")";
        }
    }
    {
        SCOPED_TRACE("a chunk without tiles: its tile tests go through the whole view");
        sim.world().materials.chunks.insert({3, 0}, MaterialChunk(3, 0));
        RuleBench b(sim, {3, 0}, 3 * 1024 - 64, -64, 1, make_step_callbacks(fullness));
        EXPECT_FALSE(b.access().reaches_only_own_chunk(100, 100));
    }
    {
        SCOPED_TRACE("a table with other listeners: every cell goes through the whole view");
        RuleBench b = bench();
        for (const Case& c : {Case{3, 3, false}, Case{300, 300, false}, Case{508, 508, false}}) {
            EXPECT_EQ(b.access().reaches_only_own_chunk(c.x, c.y), c.own_only)
                << "(" << c.x << ", " << c.y << ")";
        }
    }
}

// The own-chunk access writes the chunk's light cells without a lookup or an index check, so
// it serves only a view whose fullness grid is the one the table has for the chunk (as the
// step's views have): a view made on its own, which looks its grid up on each use, does not.
TEST_F(UnsafeMaterialChunkTest, OwnChunkCellsOnlyWithTheTablesFullnessGridOfTheChunk) {
    ChunkFullness chunk_fullness({0, 0});
    const auto tile_guard = sim.world().tiles.borrow_mut();
    const UnsafeTiles tiles = make_unsafe_tiles(*tile_guard);
    const MaterialViewMap views =
        make_unsafe_chunks(sim.world().materials.chunks, chunk_fullness.table, tiles);
    const MaterialChunkView& view = *views.views.get({0, 0});
    ASSERT_NE(view.fullness_grid, nullptr);
    DirtyGrid grid(-64, -64);
    ChaCha12Rng rng(1);
    EXPECT_TRUE(UnsafeMaterialChunk(view, tiles, views, grid, rng)
                    .reaches_only_own_chunk(300, 300));
    MaterialChunkView made_on_its_own = view;
    made_on_its_own.fullness_grid = nullptr;
    EXPECT_FALSE(UnsafeMaterialChunk(made_on_its_own, tiles, views, grid, rng)
                     .reaches_only_own_chunk(300, 300));
}

// A mixed patch of liquids, methane, fire, smoke, sparks, grains, stone and gaps around a wood,
// a dirt and a stone block, run cell by cell, in scan order, through the rules with the task's
// access or with its own-chunk access, under the engine's callbacks (the only ones the
// own-chunk access runs): what they leave in the chunk's fullness grid and in the blocks'
// masks stands for the notifications.
struct PatchRun {
    std::vector<Cell> cells;
    std::vector<UpdateRegion> records;
    std::vector<FullnessCell> light_cells;
    uint64_t next_draw = 0;
    std::vector<Tile> block_tiles;  // the three blocks' tiles, in world order
};

// The patch lies in chunk `chunk`, cells 20 to 60 of it in x and in y.
PatchRun run_patch(bool own_chunk_cells, uint32_t tick, ChunkPosition chunk) {
    const int64_t ox = int64_t{chunk.x} * MATERIAL_CHUNK_SIZE;
    const int64_t oy = int64_t{chunk.y} * MATERIAL_CHUNK_SIZE;
    const int64_t kFirst = 20;
    const int64_t kLast = 60;
    SimWorld sim;
    sim.add_chunk(chunk.x, chunk.y);
    ChaCha12Rng fill(77);
    for (int64_t ly = kFirst; ly <= kLast; ++ly) {
        for (int64_t lx = kFirst; lx <= kLast; ++lx) {
            const int64_t x = ox + lx;
            const int64_t y = oy + ly;
            const uint32_t pick = fill.next_u32() % 10;
            const auto direction = static_cast<int8_t>(lx % 3 - 1);
            const auto life = static_cast<uint8_t>(2 + ly % 5 + lx % 7 * 13);  // 2 to 85
            if (pick <= 2) sim.put_kind(x, y, MaterialKind::Water);
            if (pick == 3) sim.put_kind(x, y, MaterialKind::Acid);
            if (pick == 4) sim.put(x, y, kSand);
            if (pick == 5) sim.put(x, y, kStone);
            if (pick == 6) sim.put(x, y, Material::methane({direction}));
            // Fire that spreads now or later, fresh and old smoke, sparks.
            if (pick == 7 && lx % 3 == 0) sim.put(x, y, Material::fire({life, 60}));
            if (pick == 7 && lx % 3 == 1) sim.put(x, y, Material::smoke({direction}, life + 10));
            if (pick == 7 && lx % 3 == 2) sim.put(x, y, Material::fire_spark({direction}, life));
        }
    }
    // Cells 40 to 47 in x and in y; acid dissolves a dirt block at once, a stone one cell by
    // cell. Above them a wood block, which fire masks.
    sim.set_block(TileKind::Dirt, ox / 8 + 5, oy / 8 + 5);
    sim.set_block(TileKind::Stone, ox / 8 + 5, oy / 8 + 6);
    sim.set_block(TileKind::Wood, ox / 8 + 5, oy / 8 + 4);

    PatchRun run;
    ChunkFullness fullness(chunk);
    {
        RuleBench b(sim, chunk, ox - 64, oy - 64, 1, fullness.table);
        UnsafeMaterialChunk::OwnChunkCells own = b.access().own_chunk_cells();
        for (int64_t ly = kLast; ly >= kFirst; --ly) {
            for (int64_t lx = kFirst; lx <= kLast; ++lx) {
                const Cell cell = sim.cell(ox + lx, oy + ly);
                if (!cell_is_not_updated(cell)) continue;
                const auto rule = [&](auto& access) {
                    const auto ux = static_cast<uint64_t>(lx);
                    const auto uy = static_cast<uint64_t>(ly);
                    const FlowDirection flow =
                        cell_byte1(cell) != 0 ? FlowDirection::Right : FlowDirection::Left;
                    if (cell_tag(cell) == MaterialTag::Water) {
                        rules::update_water(access, ux, uy, flow, tick);
                    } else if (cell_tag(cell) == MaterialTag::Acid) {
                        rules::update_acid(access, ux, uy, flow, tick);
                    } else if (cell_tag(cell) == MaterialTag::Methane) {
                        rules::update_methane(access, ux, uy, static_cast<int8_t>(cell_byte1(cell)),
                                              tick);
                    } else if (cell_tag(cell) == MaterialTag::Fire) {
                        rules::update_fire(access, ux, uy, cell_byte1(cell), cell_byte2(cell));
                    } else if (cell_tag(cell) == MaterialTag::FireSpark) {
                        rules::update_fire_spark(access, ux, uy,
                                                 static_cast<int8_t>(cell_byte1(cell)),
                                                 cell_byte2(cell), tick);
                    } else if (cell_tag(cell) == MaterialTag::Smoke) {
                        rules::update_smoke(access, ux, uy, static_cast<int8_t>(cell_byte1(cell)),
                                            cell_byte2(cell), tick);
                    }
                };
                if (own_chunk_cells) {
                    rule(own);
                } else {
                    rule(b.access());
                }
            }
        }
        const auto records = b.grid().records();
        run.records.assign(records.begin(), records.end());
        run.next_draw = b.rng().next_u64();
        run.block_tiles = {b.tile(ox / 8 + 5, oy / 8 + 4), b.tile(ox / 8 + 5, oy / 8 + 5),
                           b.tile(ox / 8 + 5, oy / 8 + 6)};
    }
    run.light_cells = fullness.grids.get(chunk)->cells;
    for (int64_t y = oy + kFirst - 4; y <= oy + kLast + 4; ++y) {
        for (int64_t x = ox + kFirst - 4; x <= ox + kLast + 4; ++x) {
            run.cells.push_back(sim.cell(x, y));
        }
    }
    return run;
}

// In chunk (0, 0) and in one whose origin is not (0, 0): the own-chunk access names cells in
// its chunk's frame, and the tile actions must reach the real blocks.
TEST(OwnChunkCells, RulesDoWhatTheyDoThroughTheTaskAccess) {
    for (const ChunkPosition chunk : {ChunkPosition{0, 0}, ChunkPosition{-2, 1}}) {
        for (const uint32_t tick : {3u, 4u}) {  // acid looks sideways on every third tick only
            SCOPED_TRACE("chunk " + to_string(chunk) + ", tick " + std::to_string(tick));
            const PatchRun through_task = run_patch(false, tick, chunk);
            const PatchRun through_own = run_patch(true, tick, chunk);
            const auto touched = std::count_if(
                through_task.light_cells.begin(), through_task.light_cells.end(),
                [](const FullnessCell& cell) { return cell != FullnessCell{}; });
            EXPECT_GT(touched, 50);
            EXPECT_EQ(through_own.light_cells, through_task.light_cells);
            EXPECT_EQ(through_own.cells, through_task.cells);
            EXPECT_EQ(through_own.records, through_task.records);
            EXPECT_EQ(through_own.next_draw, through_task.next_draw);
            EXPECT_EQ(through_own.block_tiles, through_task.block_tiles);
            EXPECT_TRUE(through_task.block_tiles[0].masked.is_masked());  // fire reached the wood
        }
    }
}

}  // namespace
}  // namespace duskmire
