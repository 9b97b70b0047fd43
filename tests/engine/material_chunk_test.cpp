/*
 * Tests how a chunk of 1024 by 1024 cells is written, emptied and tracked for updates. A write
 * through set_material or take_material changes the cell array, calls out through a callback table
 * and activates the 64 by 64 region around the cell. CallLog turns those callbacks into text, so a
 * test can compare the order and arguments of the calls as well as the stored cell. Later tests
 * drive the region rectangles directly and look up chunks in their container.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/material_chunks/material_chunk.h"
#include "engine/material_chunks/material_chunks.h"
#include "engine/world_callbacks.h"

namespace duskmire {
namespace {

// A table that logs every call it receives, in order.
struct CallLog {
    std::vector<std::string> calls;
    // Read when is_tile_free is called, not when the table is built, so a test may still change it
    // after calling table().
    bool tile_free = true;

    // The logging lambdas keep a pointer to this log, so it has to outlive the table and stay at
    // its address; a copy of the log would not receive the calls.
    WorldCallbacks table() {
        WorldCallbacks callbacks;
        callbacks.on_material_set = [this](int32_t cx, int32_t cy, uint64_t lx, uint64_t ly,
                                           OptionalMaterial m) {
            calls.push_back("set " + std::to_string(cx) + "," + std::to_string(cy) + " " +
                            std::to_string(lx) + "," + std::to_string(ly) + " " + to_string(m));
        };
        callbacks.on_cell_changed = [this](int32_t cx, int32_t cy, uint64_t lx, uint64_t ly,
                                           int64_t wx, int64_t wy, MaterialChange change) {
            calls.push_back("changed " + std::to_string(cx) + "," + std::to_string(cy) + " " +
                            std::to_string(lx) + "," + std::to_string(ly) + " " +
                            std::to_string(wx) + "," + std::to_string(wy) + " " +
                            to_string(change.old_material) + " -> " +
                            to_string(change.new_material));
        };
        callbacks.is_tile_free = [this](int64_t wx, int64_t wy) {
            calls.push_back("free? " + std::to_string(wx) + "," + std::to_string(wy));
            return tile_free;
        };
        // This callback and the two below it write nothing to the log, so a call to one of them
        // would not show up in a comparison of calls.
        callbacks.tile_kind_at = [](int64_t, int64_t) -> uint8_t { return 0; };
        callbacks.remove_tile = [](const WorldCallbacks&, MaterialChunk&, ChaCha12Rng&, int64_t,
                                   int64_t) { return false; };
        // Has to come after remove_tile is assigned, because it copies what that field holds at
        // this moment.
        callbacks.mask_tile = callbacks.remove_tile;
        return callbacks;
    }
};

const Material kSand = Material::plain(MaterialTag::Sand2);
const Material kWater = Material::water({FlowDirection::Right});

TEST(MaterialChunk, NewChunkIsEmptyAndInactive) {
    const MaterialChunk chunk(-2, 3);
    EXPECT_EQ(chunk.cells.size(), 1048576u);
    EXPECT_EQ(chunk.regions.size(), 256u);
    EXPECT_EQ(chunk.regions_per_row, 16u);
    // An origin is the chunk coordinate times 1024, also for negative chunks: -2 * 1024 = -2048.
    EXPECT_EQ(chunk.origin_x, -2048);
    EXPECT_EQ(chunk.origin_y, 3072);
    EXPECT_EQ(chunk.chunk_x, -2);
    EXPECT_EQ(chunk.chunk_y, 3);
    EXPECT_EQ(chunk.parity, 0);
    for (const Cell cell : chunk.cells) ASSERT_EQ(cell, EMPTY_CELL);
    // Regions are stored row by row, 16 to a row, so index 17 is column 1, row 1.
    for (size_t i = 0; i < chunk.regions.size(); ++i) {
        ASSERT_EQ(chunk.regions[i].col, i % 16);
        ASSERT_EQ(chunk.regions[i].row, i / 16);
        ASSERT_FALSE(chunk.regions[i].active);
    }
}

TEST(MaterialChunk, SetMaterialCallsInOrder) {
    CallLog log;
    const WorldCallbacks table = log.table();
    MaterialChunk chunk(-1, 0);
    // The last argument asks for the checks before the write. Local x 1023 in chunk -1 is world x
    // -1024 + 1023 = -1, the form in which is_tile_free gets it, while the set callback gets chunk
    // and local coordinates.
    chunk.set_material(table, kSand, {1023, 5}, true);
    const std::vector<std::string> expected = {
        "free? -1,5",
        "set -1,0 1023,5 Some(Sand2)",
        "changed -1,0 1023,5 -1,5 None -> Some(Sand2)",
    };
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(chunk.cell({1023, 5}), make_cell(kSand, UpdateState::NotUpdatedYet));
    // Column 15 is 1023 / 64 rounded down. The rectangle uses chunk-local cells, so a single write
    // leaves minimum and maximum equal.
    const UpdateRegion& region = chunk.region(15, 0);
    EXPECT_TRUE(region.active);
    EXPECT_EQ(region.min_x, 1023u);
    EXPECT_EQ(region.max_x, 1023u);
    EXPECT_EQ(region.min_y, 5u);
    EXPECT_EQ(region.max_y, 5u);
}

TEST(MaterialChunk, PouringOntoATakenCellChangesNothing) {
    CallLog log;
    const WorldCallbacks table = log.table();
    MaterialChunk chunk(0, 0);
    chunk.set_material(table, kWater, {10, 10}, false);
    // The first write activated this region and filled the log. Both are reset so that the checks
    // below see only what the refused pour does.
    chunk.regions[0].active = false;
    log.calls.clear();

    chunk.set_material(table, kSand, {10, 10}, true);
    // Even the "free?" question is missing: an occupied cell is turned down before the callback is
    // asked.
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(cell_material(chunk.cell({10, 10})), kWater);
    EXPECT_FALSE(chunk.regions[0].active);

    // Without the check the cell is overwritten and both callbacks see old and new.
    chunk.set_material(table, kSand, {10, 10}, false);
    const std::vector<std::string> expected = {
        "set 0,0 10,10 Some(Sand2)",
        "changed 0,0 10,10 10,10 Some(Water(Liquid { flow_direction: Right })) -> Some(Sand2)",
    };
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(cell_material(chunk.cell({10, 10})), kSand);
}

TEST(MaterialChunk, RefusedCellStaysEmpty) {
    CallLog log;
    log.tile_free = false;
    const WorldCallbacks table = log.table();
    MaterialChunk chunk(0, 0);
    chunk.set_material(table, kSand, {3, 4}, true);
    // The refusal comes after exactly one question, and neither of the reporting callbacks runs.
    EXPECT_EQ(log.calls, std::vector<std::string>{"free? 3,4"});
    EXPECT_EQ(chunk.cell({3, 4}), EMPTY_CELL);
    EXPECT_FALSE(chunk.regions[0].active);
}

TEST(MaterialChunk, CellFilledWhileAskingIsLeftAlone) {
    // A blocker that itself writes the cell: the second look finds it taken.
    CallLog log;
    WorldCallbacks table = log.table();
    MaterialChunk chunk(0, 0);
    // Replaces the logging version, so an empty log below means that neither the set nor the
    // changed callback ran. The lambda refers to the chunk, which therefore has to exist before
    // it.
    table.is_tile_free = [&chunk](int64_t, int64_t) {
        chunk.cells[0] = make_cell(Material::plain(MaterialTag::Stone), UpdateState::NotUpdatedYet);
        return true;
    };
    chunk.set_material(table, kSand, {0, 0}, true);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(cell_tag(chunk.cells[0]), MaterialTag::Stone);
}

TEST(MaterialChunk, TakeMaterialEmptiesInPlaceAndReports) {
    CallLog log;
    const WorldCallbacks table = log.table();
    MaterialChunk chunk(2, -1);
    // Written straight into the array at x + y * 1024, which skips the callbacks and leaves the
    // region inactive. The active region checked at the end is thus the work of take_material.
    chunk.cells[70 + 5 * 1024] = make_cell(kWater, UpdateState::AlreadyUpdated);

    const auto previous = chunk.take_material(table, {70, 5});
    EXPECT_EQ(previous, (MaterialRecord{kWater, UpdateState::AlreadyUpdated}));
    // Only the state byte changes.
    EXPECT_EQ(chunk.cells[70 + 5 * 1024], 0x02000106u);
    const std::vector<std::string> expected = {
        "set 2,-1 70,5 None",
        "changed 2,-1 70,5 2118,-1019 Some(Water(Liquid { flow_direction: Right })) -> None",
    };
    EXPECT_EQ(log.calls, expected);
    EXPECT_TRUE(chunk.region(1, 0).active);
}

TEST(MaterialChunk, TakingAnEmptyCellStillReportsAndActivates) {
    CallLog log;
    const WorldCallbacks table = log.table();
    MaterialChunk chunk(0, 0);
    EXPECT_EQ(chunk.take_material(table, {200, 300}), std::nullopt);
    const std::vector<std::string> expected = {
        "set 0,0 200,300 None",
        "changed 0,0 200,300 200,300 None -> None",
    };
    EXPECT_EQ(log.calls, expected);
    // 200 / 64 gives column 3 and 300 / 64 gives row 4, both rounded down.
    const UpdateRegion& region = chunk.region(3, 4);
    EXPECT_TRUE(region.active);
    EXPECT_EQ(region.min_x, 200u);
    EXPECT_EQ(region.max_x, 200u);
    EXPECT_EQ(region.min_y, 300u);
    EXPECT_EQ(region.max_y, 300u);
}

TEST(MaterialChunk, OutOfBoundsPositionIsFatal) {
    CallLog log;
    const WorldCallbacks table = log.table();
    MaterialChunk chunk(0, 0);
    // The bounds are enforced even with the checks turned off, and 1024 is the first y outside.
    // The death test runs the statement in a child process, so this chunk and log stay unchanged.
    // The braces are escaped because the message is matched as a regular expression.
    EXPECT_DEATH(chunk.set_material(table, kSand, {0, 1024}, false),
                 "get_material called with out of bounds position: "
                 "ChunkMaterialPosition \\{ x: 0, y: 1024 \\}");
    EXPECT_DEATH(chunk.take_material(table, {5, 2000}),
                 "get_material called with out of bounds position: ");
}

// The cells of one case have to lie in the single region named by col and row, because the test
// expects exactly one active region.
struct WidenCase {
    const char* name;
    std::vector<std::pair<uint64_t, uint64_t>> cells;
    uint64_t col, row;
    uint64_t min_x, max_x, min_y, max_y;
};

TEST(UpdateRegion, WideningTable) {
    const WidenCase cases[] = {
        {"one cell", {{70, 5}}, 1, 0, 70, 70, 5, 5},
        {"two cells", {{70, 5}, {65, 60}}, 1, 0, 65, 70, 5, 60},
        {"grows on every side", {{100, 100}, {64, 127}, {127, 64}}, 1, 1, 64, 127, 64, 127},
        {"inner cell keeps bounds", {{64, 64}, {127, 127}, {90, 90}}, 1, 1, 64, 127, 64, 127},
        {"last column and row", {{1023, 1023}}, 15, 15, 1023, 1023, 1023, 1023},
        {"first cell", {{0, 0}, {63, 0}}, 0, 0, 0, 63, 0, 0},
    };
    for (const WidenCase& c : cases) {
        MaterialChunk chunk(0, 0);
        for (const auto& [x, y] : c.cells) chunk.widen_region(x, y);
        const UpdateRegion& region = chunk.region(c.col, c.row);
        EXPECT_TRUE(region.active) << c.name;
        EXPECT_EQ(region.min_x, c.min_x) << c.name;
        EXPECT_EQ(region.max_x, c.max_x) << c.name;
        EXPECT_EQ(region.min_y, c.min_y) << c.name;
        EXPECT_EQ(region.max_y, c.max_y) << c.name;
        // Counting over the whole chunk catches a widening that also activates a neighbour, for
        // example at 127, the last cell of column 1.
        size_t active = 0;
        for (const UpdateRegion& r : chunk.regions) active += r.active ? 1 : 0;
        EXPECT_EQ(active, 1u) << c.name;
    }
}

TEST(UpdateRegion, InactiveRegionForgetsItsOldRectangle) {
    UpdateRegion region;
    region.include(10, 10);
    region.include(50, 50);
    region.active = false;
    region.include(30, 20);
    // The initializer runs min_y, min_x, max_x, max_y, then the two place fields and active. Only
    // the cell (30, 20) counts; had the old bounds survived, x would still span 10 to 50.
    EXPECT_EQ(region, (UpdateRegion{20, 30, 30, 20, 0, 0, true}));
}

TEST(UpdateRegion, BoundsNeverPass1023) {
    UpdateRegion region;
    region.include(2000, 3000);
    EXPECT_EQ(region.max_x, 1023u);
    EXPECT_EQ(region.max_y, 1023u);
    // The cap also has to hold when a region that is already active is widened.
    region.include(5000, 5000);
    EXPECT_EQ(region.max_x, 1023u);
}

TEST(UpdateRegion, MergeTakesTheCoveringRectangle) {
    UpdateRegion record;
    record.include(5, 7);
    record.include(9, 8);
    UpdateRegion inactive;
    inactive.merge(record);
    // An inactive target takes over the record's bounds unchanged; its own do not take part.
    EXPECT_EQ(inactive, (UpdateRegion{7, 5, 9, 8, 0, 0, true}));

    UpdateRegion active;
    active.include(1, 20);
    active.merge(record);
    // An active target takes the smaller minimum and larger maximum on each axis: x from 1 and
    // 5..9 becomes 1..9, y from 20 and 7..8 becomes 7..20.
    EXPECT_EQ(active, (UpdateRegion{7, 1, 9, 20, 0, 0, true}));
}

TEST(MaterialChunks, NewHasNoChunksAndASeededGenerator) {
    CallLog log;
    MaterialChunks materials(log.table(), 99);
    EXPECT_TRUE(materials.chunks.empty());
    ChaCha12Rng same(99);
    // Equal first draws show that the seed reaches the generator unchanged.
    EXPECT_EQ(materials.rng.next_u64(), same.next_u64());
    materials.chunks.insert({0, -1}, MaterialChunk(0, -1));
    // The lookup takes a world position, not chunk coordinates. Here y = -1 belongs to chunk row
    // -1, so the division rounds down; rounding toward zero would give row 0.
    EXPECT_NE(materials.chunks.get_at(5, -1), nullptr);
    EXPECT_EQ(materials.chunks.get_at(5, 0), nullptr);
}

}  // namespace
}  // namespace duskmire
