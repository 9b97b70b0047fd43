#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/material_chunks/mark_reset.h"
#include "engine/material_chunks/parallel_material_chunk_updater.h"
#include "engine/material_chunks/sim_world.h"

namespace duskmire {
namespace {

using testing_support::SimWorld;

// The step's regions as its tasks see them, from the chunks' active regions.
struct StepRegions {
    FullnessView fullness;
    StepCallbacks table = make_step_callbacks(fullness);
    UnsafeTiles no_tiles{tile_chunk_key};
    MaterialViewMap views;
    RegionBuckets buckets;

    explicit StepRegions(MaterialChunkMap& chunks) {
        const std::vector<GatheredChunk> gathered = gather_active(chunks);
        views = make_unsafe_chunks(chunks, table, no_tiles);
        buckets = produce_buckets(produce_element_list(gathered, views));
    }

    // Each task's reset in bucket order, as the step runs them.
    void reset_all() const {
        const ActiveRegions active = index_active_regions(buckets);
        for (const auto& bucket : buckets) {
            for (const RegionElement& element : bucket) {
                reset_owned_marks(active, active_region_of(element));
            }
        }
    }
};

void fill_with_random_states(MaterialChunk& chunk, uint64_t seed) {
    ChaCha12Rng rng(seed);
    for (Cell& cell : chunk.cells) {
        const uint32_t draw = rng.next_u32();
        cell = (draw & 0x00FFFFFFu) | (draw % 3) << 24;  // not yet updated, updated or empty
    }
}

TEST(MarkReset, TasksResetExactlyTheGrownRectanglesOfTheGatheredRegions) {
    // Twelve neighbouring full regions (their grown rectangles overlap), one small one in the
    // chunk's corner and a full one at the right edge of the chunk on the left, over cells in
    // every state: the tasks' resets together equal resetting region after region.
    SimWorld sim;
    sim.add_chunk(-1, 0);
    sim.add_chunk(0, 0);
    MaterialChunk& chunk = *sim.world().materials.chunks.get({0, 0});
    MaterialChunk& left = *sim.world().materials.chunks.get({-1, 0});
    fill_with_random_states(chunk, 99);
    fill_with_random_states(left, 98);
    std::vector<std::pair<MaterialChunk*, UpdateRegion>> regions;
    const auto activate = [&](MaterialChunk& in, uint64_t col, uint64_t row, uint64_t x0,
                              uint64_t y0, uint64_t x1, uint64_t y1) {
        in.widen_region(x0, y0);
        in.widen_region(x1, y1);
        regions.emplace_back(&in, in.region(col, row));
    };
    for (uint64_t row = 2; row < 5; ++row) {
        for (uint64_t col = 0; col < 4; ++col) {
            activate(chunk, col, row, col * 64, row * 64, col * 64 + 63, row * 64 + 63);
        }
    }
    activate(chunk, 15, 15, 1023, 1022, 1023, 1022);
    activate(left, 15, 3, 960, 192, 1023, 255);

    MaterialChunk expected = chunk;
    MaterialChunk expected_left = left;
    for (const auto& [in, region] : regions) {
        reset_update_marks(MaterialChunkView(in == &chunk ? expected : expected_left), region);
    }
    const StepRegions step(sim.world().materials.chunks);
    step.reset_all();
    EXPECT_TRUE(chunk.cells == expected.cells);
    EXPECT_TRUE(left.cells == expected_left.cells);
    // Inside the grown rectangles no filled cell is left marked; outside, the marks stay.
    for (uint64_t y = 126; y < 322; ++y) {
        for (uint64_t x = 0; x < 258; ++x) {
            ASSERT_NE(cell_state_byte(chunk.cells[y * 1024 + x]), 1) << x << ", " << y;
        }
    }
    size_t kept_marks = 0;
    for (uint64_t x = 0; x < 1024; ++x) {
        kept_marks += cell_state_byte(chunk.cells[123 * 1024 + x]) == 1;
    }
    EXPECT_GT(kept_marks, 0u);
}

TEST(MarkReset, TasksResetExactlyRegionsOfEveryShapeSideBySide) {
    // Twenty regions side by side in four rows, each with a rectangle of its own (some full,
    // some a few rows or columns, some touching their region's edges), over cells in every
    // state: the tasks' resets together equal resetting region after region, whether or not
    // the rectangles of neighbours cover the same rows.
    SimWorld sim;
    sim.add_chunk(0, 0);
    MaterialChunk& chunk = *sim.world().materials.chunks.get({0, 0});
    fill_with_random_states(chunk, 7);
    ChaCha12Rng rng(11);
    std::vector<UpdateRegion> regions;
    for (uint64_t row = 3; row < 7; ++row) {
        for (uint64_t col = 2; col < 7; ++col) {
            const auto bound = [&rng](uint64_t first) {
                const uint32_t draw = rng.next_u32();
                if (draw % 3 == 0) return std::pair<uint64_t, uint64_t>{first, first + 63};
                const uint64_t a = first + draw % 64;
                const uint64_t b = first + (draw >> 8) % 64;
                return std::pair<uint64_t, uint64_t>{std::min(a, b), std::max(a, b)};
            };
            const auto [x0, x1] = bound(col * 64);
            const auto [y0, y1] = bound(row * 64);
            chunk.widen_region(x0, y0);
            chunk.widen_region(x1, y1);
            regions.push_back(chunk.region(col, row));
        }
    }
    MaterialChunk expected = chunk;
    for (const UpdateRegion& region : regions) {
        reset_update_marks(MaterialChunkView(expected), region);
    }
    const StepRegions step(sim.world().materials.chunks);
    step.reset_all();
    EXPECT_TRUE(chunk.cells == expected.cells);
}

TEST(MarkReset, ARectangleOfAnyWidthIsResetExactly) {
    // Widths around the steps of four, eight and sixteen cells, at even and odd starts, over
    // cells in every state: inside, a filled cell is not yet updated and keeps its material, an
    // empty one stays as it was; every cell outside is untouched.
    MaterialChunk chunk(0, 0);
    fill_with_random_states(chunk, 5);
    const MaterialChunk before = chunk;
    const MaterialChunkView view(chunk);
    struct Case {
        uint64_t min_x;
        uint64_t width;
    };
    const std::vector<Case> cases = {{0, 1},    {3, 2},    {10, 3},   {20, 4},   {30, 5},
                                     {41, 7},   {50, 8},   {61, 9},   {80, 12},  {100, 15},
                                     {120, 16}, {141, 17}, {170, 23}, {200, 24}, {230, 25},
                                     {260, 32}, {301, 33}, {340, 47}, {400, 68}, {955, 69}};
    uint64_t y = 10;
    for (const Case& c : cases) {
        const ScanRectangle rect{c.min_x, y, c.min_x + c.width - 1, y + 1};
        reset_update_marks(view, rect);
        for (uint64_t ry = y - 1; ry <= y + 2; ++ry) {
            const uint64_t end = std::min<uint64_t>(c.min_x + c.width + 1, 1024);
            for (uint64_t x = c.min_x > 0 ? c.min_x - 1 : 0; x < end; ++x) {
                const Cell was = before.cells[ry * 1024 + x];
                const Cell is = chunk.cells[ry * 1024 + x];
                const bool inside = ry >= y && ry <= y + 1 && x >= c.min_x &&
                                    x < c.min_x + c.width;
                const Cell expected = inside && cell_has_material(was)
                                          ? cell_with_state(was, UpdateState::NotUpdatedYet)
                                          : was;
                ASSERT_EQ(is, expected) << "width " << c.width << " at " << x << ", " << ry;
            }
        }
        y += 4;
    }
}

TEST(MarkReset, AroundFindsTheRunningRegionsNextToARegion) {
    // Around (0, -1): some neighbours run and some do not, and regions further along the same
    // rows run too.
    const auto at = [](int64_t x, int64_t y) {
        ActiveRegion region;
        region.x = x;
        region.y = y;
        return region;
    };
    std::vector<ActiveRegion> regions;
    for (const auto& [x, y] : std::vector<std::pair<int64_t, int64_t>>{
             {-3, -2}, {-1, -2}, {1, -2}, {-1, -1}, {0, -1}, {2, -1}, {-2, 0}, {0, 0}, {1, 0},
             {5, 0}}) {
        regions.push_back(at(x, y));
    }
    const ActiveRegions active(regions);
    const ActiveRegion own = at(0, -1);
    const ActiveRegions::Around near = active.around(own);
    EXPECT_EQ(near[1][1], &own);
    const std::vector<std::pair<int64_t, int64_t>> running = {{-1, -2}, {1, -2}, {-1, -1},
                                                              {0, 0},   {1, 0}};
    for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const std::pair<int64_t, int64_t> place{dx, dy - 1};
            const bool runs = std::find(running.begin(), running.end(), place) != running.end();
            const ActiveRegion* found = near[1 + dy][1 + dx];
            EXPECT_EQ(found, active.find(dx, dy - 1)) << dx << ", " << dy;
            ASSERT_EQ(found != nullptr, runs) << dx << ", " << dy;
            if (runs) {
                EXPECT_TRUE(found->x == dx && found->y == dy - 1) << dx << ", " << dy;
            }
        }
    }
}

// Per world cell, which tasks reset it (a task that resets a cell twice counts once).
struct ResetLog {
    struct Entry {
        int resets = 0;
        size_t bucket = 0;
        const ActiveRegion* last = nullptr;
    };
    std::unordered_map<uint64_t, Entry> cells;

    static uint64_t key(int64_t x, int64_t y) {
        return static_cast<uint64_t>(x + (1 << 20)) << 32 | static_cast<uint64_t>(y + (1 << 20));
    }
};

TEST(MarkReset, EveryGatheredCellIsResetOnceByTheFirstTaskThatCanReachIt) {
    // Regions of four chunks around world cell (0, 0) and along their edges, some full and
    // some partly dirty, active by a fixed draw.
    SimWorld sim;
    for (const int32_t cy : {-1, 0}) {
        for (const int32_t cx : {-1, 0}) sim.add_chunk(cx, cy);
    }
    ChaCha12Rng rng(7);
    for (int64_t ry = -4; ry < 4; ++ry) {
        for (int64_t rx = -4; rx < 4; ++rx) {
            if (rng.next_u32() % 3 == 0) continue;
            MaterialChunk& chunk = *sim.world().materials.chunks.get_at(rx * 64, ry * 64);
            const uint64_t col = static_cast<uint64_t>(rx & 15);
            const uint64_t row = static_cast<uint64_t>(ry & 15);
            const bool full = rng.next_u32() % 2 == 0;
            const uint64_t a = full ? 0 : rng.next_u32() % 64;
            const uint64_t b = full ? 63 : rng.next_u32() % 64;
            chunk.widen_region(col * 64 + a, row * 64 + std::min(a, b));
            chunk.widen_region(col * 64 + std::max(a, b), row * 64 + b);
        }
    }
    const StepRegions step(sim.world().materials.chunks);
    const ActiveRegions active = index_active_regions(step.buckets);
    std::vector<ActiveRegion> all;
    for (const auto& bucket : step.buckets) {
        for (const RegionElement& element : bucket) all.push_back(active_region_of(element));
    }
    ASSERT_GT(all.size(), 30u);

    ResetLog log;
    for (const ActiveRegion& own : all) {
        const ActiveRegion* task = active.find(own.x, own.y);
        ASSERT_NE(task, nullptr);
        for_each_owned_mark_rectangle(active, own, [&](const MaterialChunkView& view,
                                                       const ScanRectangle& rect) {
            for (uint64_t y = rect.min_y; y <= rect.max_y; ++y) {
                for (uint64_t x = rect.min_x; x <= rect.max_x; ++x) {
                    ResetLog::Entry& entry =
                        log.cells[ResetLog::key(view.origin_x + static_cast<int64_t>(x),
                                                view.origin_y + static_cast<int64_t>(y))];
                    if (entry.last == task) continue;
                    ++entry.resets;
                    entry.bucket = own.bucket;
                    entry.last = task;
                }
            }
        });
    }

    const auto reaches = [](const ActiveRegion& region, int64_t x, int64_t y) {
        return x >= region.x * 64 - TASK_REACH && x < region.x * 64 + 64 + TASK_REACH &&
               y >= region.y * 64 - TASK_REACH && y < region.y * 64 + 64 + TASK_REACH;
    };
    size_t gathered_cells = 0;
    for (const ActiveRegion& region : all) {
        for (uint64_t ly = region.grown.min_y; ly <= region.grown.max_y; ++ly) {
            for (uint64_t lx = region.grown.min_x; lx <= region.grown.max_x; ++lx) {
                const int64_t x = region.view->origin_x + static_cast<int64_t>(lx);
                const int64_t y = region.view->origin_y + static_cast<int64_t>(ly);
                const auto found = log.cells.find(ResetLog::key(x, y));
                ASSERT_NE(found, log.cells.end()) << "not reset: " << x << ", " << y;
                ASSERT_EQ(found->second.resets, 1) << x << ", " << y;
                size_t first = 4;
                for (const ActiveRegion& other : all) {
                    if (reaches(other, x, y)) first = std::min(first, other.bucket);
                }
                ASSERT_EQ(found->second.bucket, first) << x << ", " << y;
                ASSERT_TRUE(reaches(*found->second.last, x, y)) << x << ", " << y;
            }
        }
    }
    // Nothing outside the grown rectangles is reset.
    for (const auto& [key, entry] : log.cells) {
        (void)entry;
        const int64_t x = static_cast<int64_t>(key >> 32) - (1 << 20);
        const int64_t y = static_cast<int64_t>(key & 0xFFFFFFFFu) - (1 << 20);
        bool inside = false;
        for (const ActiveRegion& region : all) {
            const int64_t ox = region.view->origin_x;
            const int64_t oy = region.view->origin_y;
            inside = inside || (x >= ox + static_cast<int64_t>(region.grown.min_x) &&
                                x <= ox + static_cast<int64_t>(region.grown.max_x) &&
                                y >= oy + static_cast<int64_t>(region.grown.min_y) &&
                                y <= oy + static_cast<int64_t>(region.grown.max_y));
        }
        ASSERT_TRUE(inside) << x << ", " << y;
        ++gathered_cells;
    }
    EXPECT_GT(gathered_cells, 0u);
}

}  // namespace
}  // namespace duskmire
