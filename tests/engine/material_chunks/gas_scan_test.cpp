#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fullness_map.h"
#include "engine/material_chunks/scan_run.h"
#include "engine/material_chunks/sim_world.h"

namespace duskmire {
namespace {

using testing_support::ScanRun;
using testing_support::SimWorld;

// A stone box of 72 by 72 cells around region (1, 1) of chunk (0, 0), packed with methane
// that is boxed in, rises, slides and turns round, with gaps, smoke hot and cool, sparks,
// fires and two wood blocks, scanned with its whole rectangle dirty. Thousands of draws run the
// generator out of words many times, on a 64-bit draw and (after a fire's 32-bit ones) in the
// middle of one.
ScanRun scan_gas_box(bool task_cells_only, uint32_t tick, uint8_t parity) {
    constexpr int64_t kFirst = 60;
    constexpr int64_t kLast = kFirst + 71;
    SimWorld sim;
    sim.add_chunk(0, 0);
    ChaCha12Rng fill(21);
    for (int64_t y = kFirst; y <= kLast; ++y) {
        for (int64_t x = kFirst; x <= kLast; ++x) {
            const uint32_t pick = fill.next_u32() % 100;
            const auto direction = static_cast<int8_t>(pick % 3 == 0 ? 1 : 0);
            const auto life = static_cast<uint8_t>(2 + pick % 98);  // hot and cool smoke
            if (x == kFirst || x == kLast || y == kFirst || y == kLast) {
                sim.put(x, y, Material::plain(MaterialTag::Stone));
            } else if (pick < 80) {
                sim.put(x, y, Material::methane({direction}));
            } else if (pick < 88) {
                sim.put(x, y, Material::smoke({direction}, life));
            } else if (pick < 91) {
                sim.put(x, y, Material::fire_spark({direction}, life));
            } else if (pick < 93) {
                sim.put(x, y, Material::fire({static_cast<uint8_t>(30 + pick % 20), 60}));
            }  // else a gap
        }
    }
    sim.set_block(TileKind::Wood, 11, 11);
    sim.set_block(TileKind::Wood, 13, 14);

    ScanRun run;
    testing_support::ChunkFullness fullness({0, 0});
    {
        testing_support::RuleBench b(sim, {0, 0}, 0, 0, 1, fullness.table);
        UpdateRegion region;
        region.min_x = 64;
        region.min_y = 64;
        region.max_x = 127;
        region.max_y = 127;
        region.col = 1;
        region.row = 1;
        region.active = true;
        testing_support::scan_region(b, region, tick, parity, task_cells_only, run);
    }
    run.light_cells = fullness.grids.get({0, 0})->cells;
    for (int64_t y = kFirst; y <= kLast; ++y) {
        for (int64_t x = kFirst; x <= kLast; ++x) run.cells.push_back(sim.cell(x, y));
    }
    return run;
}

// The scan's own paths for methane and smoke (resting methane and cooled smoke in the scan's
// loop, the rise and the moves in calls, the draw made in place) leave what the rules leave
// when run one cell at a time through the task's operations. Tick 44 makes columns 4, 52, 100,
// ... look diagonally first.
TEST(GasScan, RunsEveryGasAsTheRulesDoOneCellAtATime) {
    for (const uint8_t parity : {uint8_t{0}, uint8_t{1}}) {
        for (const uint32_t tick : {3u, 44u}) {
            SCOPED_TRACE("parity " + std::to_string(parity) + ", tick " + std::to_string(tick));
            const ScanRun reference = scan_gas_box(true, tick, parity);
            const ScanRun scanned = scan_gas_box(false, tick, parity);
            EXPECT_GT(reference.cells_run, 3000u);
            testing_support::expect_same_scan(scanned, reference);
        }
    }
}

}  // namespace
}  // namespace duskmire
