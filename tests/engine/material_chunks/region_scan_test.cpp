#include "engine/material_chunks/region_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fullness_map.h"
#include "engine/material_chunks/scan_run.h"
#include "engine/material_chunks/sim_world.h"

namespace duskmire {
namespace {

using testing_support::ChunkFullness;
using testing_support::RuleBench;
using testing_support::ScanRun;
using testing_support::SimWorld;

// Where a pool lies in its chunk and which region is scanned.
struct PoolPlace {
    const char* name;
    int64_t first_y;  // the pool's first row of 76
    uint64_t region_row;
    int64_t first_x = 58;  // the pool's first column of 76
    uint64_t region_col = 1;
};

// A pool of water in a stone basin over 76 cells of the chunk in x from `first_x` on and as many
// rows from `first_y` on, with air above it, a few gaps, grains, fire and sparks in it, scanned
// as region (`region_col`, `region_row`) with its whole rectangle dirty: the grown rectangle
// reaches into the regions on both sides (for the default place, 62 to 129 in x).
ScanRun scan_pool(bool task_cells_only, uint32_t tick, uint8_t parity, ChunkPosition chunk,
                  const PoolPlace& place) {
    const int64_t ox = int64_t{chunk.x} * MATERIAL_CHUNK_SIZE;
    const int64_t oy = int64_t{chunk.y} * MATERIAL_CHUNK_SIZE;
    const int64_t first_x = place.first_x;
    const int64_t last_x = first_x + 75;
    const int64_t first_y = place.first_y;
    const int64_t last_y = first_y + last_x - first_x;
    const int64_t surface = first_y + 22;  // the first row of water
    SimWorld sim;
    sim.add_chunk(chunk.x, chunk.y);
    ChaCha12Rng fill(5);
    for (int64_t ly = first_y; ly <= last_y; ++ly) {
        for (int64_t lx = first_x; lx <= last_x; ++lx) {
            const int64_t x = ox + lx;
            const int64_t y = oy + ly;
            const bool basin = lx == first_x || lx == last_x || ly == last_y;
            const uint32_t pick = fill.next_u32() % 100;
            if (basin) {
                sim.put(x, y, Material::plain(MaterialTag::Stone));
            } else if (ly < surface) {
                if (pick < 3) sim.put(x, y, Material::plain(MaterialTag::Sand1));
            } else if (pick == 0) {
                sim.put(x, y, Material::fire({30, 20}));
            } else if (pick == 1) {
                sim.put(x, y, Material::fire_spark({0}, 9));
            } else if (pick >= 4) {  // else a gap
                sim.put(x, y, Material::water({pick % 2 == 0 ? FlowDirection::Left
                                                              : FlowDirection::Right}));
            }
        }
    }

    ScanRun run;
    ChunkFullness fullness(chunk);
    {
        const int64_t region_y = static_cast<int64_t>(place.region_row) * UPDATE_REGION_SIZE;
        RuleBench b(sim, chunk, ox, oy + region_y - UPDATE_REGION_SIZE, 1, fullness.table);
        UpdateRegion region;
        region.min_x = place.region_col * UPDATE_REGION_SIZE;
        region.min_y = static_cast<uint64_t>(region_y);
        region.max_x = region.min_x + UPDATE_REGION_SIZE - 1;
        region.max_y = static_cast<uint64_t>(region_y) + 63;
        region.col = place.region_col;
        region.row = place.region_row;
        region.active = true;
        testing_support::scan_region(b, region, tick, parity, task_cells_only, run);
    }
    run.light_cells = fullness.grids.get(chunk)->cells;
    for (int64_t y = oy + first_y - 4; y <= oy + std::min<int64_t>(last_y + 4, 1023); ++y) {
        for (int64_t x = ox + std::max<int64_t>(first_x - 4, 0);
             x <= ox + std::min<int64_t>(last_x + 4, 1023); ++x) {
            run.cells.push_back(sim.cell(x, y));
        }
    }
    return run;
}

// Away from the chunk's edges, on its bottom edge (no chunk below: the rows whose rules reach
// past it run apart) and on its left and right edges (every row's cells near the edge run
// apart from the rest of the row), in chunk (0, 0) and in one whose origin is not (0, 0), both
// scan directions, two ticks.
TEST(RegionScan, RunsEveryCellAsTheRulesDoOneCellAtATime) {
    struct Case {
        PoolPlace place;
        ChunkPosition chunk;
    };
    std::vector<Case> cases;
    for (const PoolPlace& place : {PoolPlace{"inside the chunk", 58, 1},
                                   PoolPlace{"on its bottom edge", 948, 15},
                                   PoolPlace{"on its left edge", 58, 1, 0, 0},
                                   PoolPlace{"on its right edge", 58, 1, 948, 15}}) {
        for (const ChunkPosition chunk : {ChunkPosition{0, 0}, ChunkPosition{-2, 1}}) {
            cases.push_back({place, chunk});
        }
    }
    for (const Case& c : cases) {
        for (const uint8_t parity : {uint8_t{0}, uint8_t{1}}) {
            for (const uint32_t tick : {3u, 4u}) {
                SCOPED_TRACE(std::string(c.place.name) + ", chunk " + to_string(c.chunk) +
                             ", parity " + std::to_string(parity) + ", tick " +
                             std::to_string(tick));
                const ScanRun reference = scan_pool(true, tick, parity, c.chunk, c.place);
                const ScanRun scanned = scan_pool(false, tick, parity, c.chunk, c.place);
                EXPECT_GT(reference.cells_run, 2000u);
                testing_support::expect_same_scan(scanned, reference);
            }
        }
    }
}

}  // namespace
}  // namespace duskmire
