#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <utility>
#include <vector>

#include "engine/material_chunks/parallel_material_chunk_updater.h"
#include "engine/material_chunks/region_scan.h"
#include "engine/material_chunks/rules/granular_rules.h"
#include "engine/material_chunks/sim_world.h"

namespace duskmire {
namespace {

using testing_support::RuleBench;
using testing_support::SimWorld;

const Material kSand = Material::plain(MaterialTag::Sand1);
const Material kStone = Material::plain(MaterialTag::Stone);

// True when the first `count` 64-bit draws of the tick's task generator are all ordinary
// (no rare granular fall), which the grain tests below rely on.
bool no_rare_fall_in_tick(uint32_t tick, int count) {
    ChaCha12Rng rng(uint64_t{tick} * 10);
    for (int i = 0; i < count; ++i) {
        if (rng.next_u64() < rules::RARE_FALL_LIMIT) return false;
    }
    return true;
}

std::array<uint64_t, 4> bounds(const UpdateRegion& region) {
    return {region.min_x, region.min_y, region.max_x, region.max_y};
}

TEST(MaterialStep, TickWithoutActiveRegionsOnlyFlipsParities) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    sim.add_chunk(1, 0);
    sim.step();
    for (const auto& [key, chunk] : sim.world().materials.chunks) {
        EXPECT_EQ(chunk.parity, 1);
        for (const UpdateRegion& region : chunk.regions) EXPECT_FALSE(region.active);
    }
    EXPECT_EQ(sim.world().material_step_timers.iter_buckets.sample_count(), 1u);
    EXPECT_EQ(sim.world().material_step_timers.apply_to_real.sample_count(), 1u);
    sim.step();
    EXPECT_EQ(sim.world().materials.chunks.get({0, 0})->parity, 0);
}

TEST(MaterialStep, GrainFallsOneCellPerTickInsideItsGrownRectangle) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    ASSERT_TRUE(no_rare_fall_in_tick(1, 3));
    sim.put(100, 100, kSand);  // activates a one-cell rectangle
    // Grains written without activating anything: one inside the rectangle grown by 2, two
    // just outside it.
    sim.put_raw(102, 100, make_cell(kSand, UpdateState::NotUpdatedYet));
    sim.put_raw(103, 100, make_cell(kSand, UpdateState::NotUpdatedYet));
    sim.put_raw(100, 97, make_cell(kSand, UpdateState::NotUpdatedYet));
    sim.step();

    EXPECT_TRUE(cell_is_empty(sim.cell(100, 100)));
    EXPECT_TRUE(sim.holds(100, 101, MaterialTag::Sand1));
    EXPECT_TRUE(sim.holds(102, 101, MaterialTag::Sand1));
    EXPECT_TRUE(sim.holds(103, 100, MaterialTag::Sand1));
    EXPECT_TRUE(sim.holds(100, 97, MaterialTag::Sand1));

    const UpdateRegion& region = sim.region_of(100, 101);
    EXPECT_TRUE(region.active);
    EXPECT_EQ(bounds(region), (std::array<uint64_t, 4>{100, 101, 102, 101}));

    ASSERT_TRUE(no_rare_fall_in_tick(2, 2));
    sim.step();
    EXPECT_TRUE(sim.holds(100, 102, MaterialTag::Sand1));
    EXPECT_TRUE(sim.holds(102, 102, MaterialTag::Sand1));
}

TEST(MaterialStep, GrainDropsTwoCellsOntoMaterial) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    ASSERT_TRUE(no_rare_fall_in_tick(1, 1));
    sim.put(200, 300, kSand);
    sim.put(200, 303, kStone);
    sim.step();
    EXPECT_TRUE(sim.holds(200, 302, MaterialTag::Sand1));
    EXPECT_TRUE(cell_is_empty(sim.cell(200, 300)));
    EXPECT_TRUE(cell_is_empty(sim.cell(200, 301)));
}

TEST(MaterialStep, GrowRectangleKeepsInsideTheChunk) {
    struct Case {
        uint64_t min, max, grown_min, grown_max;
    };
    for (const Case c : {Case{5, 1020, 3, 1022}, Case{1, 1022, 1, 1022}, Case{0, 1023, 0, 1023},
                         Case{2, 1021, 0, 1023}}) {
        UpdateRegion region;
        region.min_x = region.min_y = c.min;
        region.max_x = region.max_y = c.max;
        const ScanRectangle rect = grow_rectangle(region);
        EXPECT_EQ(rect, (ScanRectangle{c.grown_min, c.grown_min, c.grown_max, c.grown_max}))
            << c.min << ".." << c.max;
    }
}

struct ScanBoundCase {
    const char* name;
    uint64_t rect_x;   // the one-column dirty rectangle
    int64_t grain_x;   // where a grain waits, written without activation
    bool simulated;
};

class ScanBoundTest : public ::testing::TestWithParam<ScanBoundCase> {};

TEST_P(ScanBoundTest, ScansTheGrownRectangleOnly) {
    const ScanBoundCase& c = GetParam();
    SimWorld sim;
    sim.add_chunk(0, 0);
    ASSERT_TRUE(no_rare_fall_in_tick(1, 1));
    sim.put_raw(c.grain_x, 10, make_cell(kSand, UpdateState::NotUpdatedYet));
    sim.chunk_at(0, 0).widen_region(c.rect_x, 10);
    sim.step();
    EXPECT_EQ(sim.holds(c.grain_x, 11, MaterialTag::Sand1), c.simulated);
    EXPECT_EQ(sim.holds(c.grain_x, 10, MaterialTag::Sand1), !c.simulated);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanBoundTest,
                         ::testing::Values(ScanBoundCase{"MinX5From3", 5, 3, true},
                                           ScanBoundCase{"MinX5Not2", 5, 2, false},
                                           ScanBoundCase{"MinX1From1", 1, 1, true},
                                           ScanBoundCase{"MinX1Not0", 1, 0, false},
                                           ScanBoundCase{"MaxX1022To1022", 1022, 1022, true},
                                           ScanBoundCase{"MaxX1022Not1023", 1022, 1023, false},
                                           ScanBoundCase{"MaxX1020To1022", 1020, 1022, true},
                                           ScanBoundCase{"MaxX1020Not1023", 1020, 1023, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaterialStep, MoveIntoALaterBucketIsNotSimulatedTwice) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    ASSERT_TRUE(no_rare_fall_in_tick(1, 1));
    // Region (1, 0) runs in bucket (1, 0); the grain falls into region (1, 1), bucket (1, 1),
    // which is active too.
    sim.put(100, 63, kSand);
    sim.put(120, 100, kStone);
    sim.step();
    EXPECT_TRUE(sim.holds(100, 64, MaterialTag::Sand1));
    EXPECT_EQ(cell_state_byte(sim.cell(100, 64)), 1);
    EXPECT_TRUE(cell_is_empty(sim.cell(100, 65)));
}

TEST(MaterialStep, GrainCrossingIntoTheLeftChunkMovesAgainInItsLaterBucket) {
    SimWorld sim;
    sim.add_chunk(-1, 0);
    sim.add_chunk(0, 0);
    ASSERT_TRUE(no_rare_fall_in_tick(1, 1));
    // The grain at (0, 20) rests on stone with stone down-right: it slides down-left into
    // chunk (-1, 0), keeping its unmarked record. Region (15, 0) of chunk (-1, 0) runs in a
    // later bucket and is active (a stone at (-3, 21)), so the grain falls once more there.
    sim.put(0, 20, kSand);
    sim.put(0, 21, kStone);
    sim.put(1, 21, kStone);
    sim.put(-3, 21, kStone);
    sim.step();
    EXPECT_TRUE(cell_is_empty(sim.cell(0, 20)));
    EXPECT_TRUE(cell_is_empty(sim.cell(-1, 21)));
    EXPECT_TRUE(sim.holds(-1, 22, MaterialTag::Sand1));
}

TEST(MaterialStep, BucketsFollowTheRegionsWorldParity) {
    SimWorld sim;
    sim.add_chunk(-1, 0);
    sim.add_chunk(0, 0);
    sim.add_chunk(1, 0);
    sim.add_chunk(0, 1);
    FullnessView fullness;
    const StepCallbacks table = make_step_callbacks(fullness);
    const UnsafeTiles no_tiles(tile_chunk_key);
    const MaterialViewMap views = make_unsafe_chunks(sim.world().materials.chunks, table, no_tiles);
    const auto bucket = [&](ChunkPosition chunk, uint64_t col, uint64_t row) {
        UpdateRegion region;
        region.col = col;
        region.row = row;
        return bucket_of(RegionElement{views.views.get(chunk), region, 0});
    };
    EXPECT_EQ(bucket({0, 0}, 15, 0), 1u);   // (1, 0)
    EXPECT_EQ(bucket({1, 0}, 0, 0), 0u);    // (0, 0)
    EXPECT_EQ(bucket({-1, 0}, 15, 0), 1u);  // world x -64: (1, 0)
    for (uint64_t col = 0; col < 15; ++col) EXPECT_NE(bucket({0, 0}, col, 3), bucket({0, 0}, col + 1, 3));
    EXPECT_NE(bucket({0, 0}, 4, 15), bucket({0, 1}, 4, 0));
}

TEST(MaterialStep, EachBucketStartsWithTheRegionsThatRanTheMostCellsLastTime) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    FullnessView fullness;
    const StepCallbacks table = make_step_callbacks(fullness);
    const UnsafeTiles no_tiles(tile_chunk_key);
    const MaterialViewMap views = make_unsafe_chunks(sim.world().materials.chunks, table, no_tiles);
    // Regions (0, 0), (2, 0), (4, 0) and (6, 0) share bucket (0, 0); (1, 0) lies in (1, 0).
    std::vector<RegionElement> elements;
    for (const auto& [col, cells_run] : {std::pair<uint64_t, uint32_t>{0, 3}, {2, 9}, {1, 50},
                                         {4, 0}, {6, 9}}) {
        UpdateRegion region;
        region.col = col;
        elements.push_back(RegionElement{views.views.get({0, 0}), region, 0, cells_run});
    }
    const RegionBuckets buckets = produce_buckets(elements);
    std::vector<uint64_t> order;
    for (const RegionElement& element : buckets[0]) order.push_back(element.region.col);
    EXPECT_EQ(order, (std::vector<uint64_t>{2, 6, 0, 4}));  // ties keep their order
    ASSERT_EQ(buckets[1].size(), 1u);
}

TEST(MaterialStep, BucketsOfAnySizeAreOrderedBusiestFirstWithTiesInTheirOrder) {
    // Buckets of a few regions up to more than a chunk's row of regions holds, with the counts
    // of cells drawn from a few values (many ties): each bucket is the library's stable sort
    // of its regions, busiest first.
    SimWorld sim;
    for (int32_t cx = 0; cx < 4; ++cx) sim.add_chunk(cx, 0);
    FullnessView fullness;
    const StepCallbacks table = make_step_callbacks(fullness);
    const UnsafeTiles no_tiles(tile_chunk_key);
    const MaterialViewMap views = make_unsafe_chunks(sim.world().materials.chunks, table, no_tiles);
    ChaCha12Rng rng(21);
    for (const size_t count : {size_t{2}, size_t{40}, size_t{64}, size_t{65}, size_t{120}}) {
        // Regions of bucket (0, 0): even columns and even rows of the four chunks.
        std::vector<RegionElement> elements;
        for (size_t i = 0; i < count; ++i) {
            UpdateRegion region;
            region.col = 2 * (i % 8);
            region.row = 2 * ((i / 8) % 8);
            const auto chunk_x = static_cast<int32_t>(i / 64);
            elements.push_back(RegionElement{views.views.get({chunk_x, 0}), region, 0,
                                             rng.next_u32() % 6});
        }
        std::vector<RegionElement> expected = elements;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const RegionElement& a, const RegionElement& b) {
                             return a.cells_run > b.cells_run;
                         });
        const RegionBuckets buckets = produce_buckets(elements);
        ASSERT_EQ(buckets[0].size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(buckets[0][i].view, expected[i].view) << count << ", " << i;
            EXPECT_EQ(buckets[0][i].region, expected[i].region) << count << ", " << i;
            EXPECT_EQ(buckets[0][i].cells_run, expected[i].cells_run) << count << ", " << i;
        }
    }
}

TEST(MaterialStep, TheCellsEachRegionRanAreKeptForTheNextStep) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    for (const int64_t x : {70, 80, 90}) sim.put(x, 100, kSand);  // region (1, 1)
    sim.put(300, 10, kStone);  // region (4, 0): run too, though stone has no rule
    sim.step();
    const MaterialChunk& chunk = sim.chunk_at(0, 0);
    EXPECT_EQ(chunk.cells_run[1 * REGIONS_PER_ROW + 1], 3u);
    EXPECT_EQ(chunk.cells_run[0 * REGIONS_PER_ROW + 4], 1u);
    EXPECT_EQ(chunk.cells_run[0 * REGIONS_PER_ROW + 5], 0u);
    sim.step();  // the grains fell a cell and ran again
    EXPECT_EQ(chunk.cells_run[1 * REGIONS_PER_ROW + 1], 3u);
}

TEST(MaterialStep, TaskOfTheChunksFirstRegionRecordsTheLeftNeighbourChunk) {
    SimWorld sim;
    sim.add_chunk(-1, 0);
    sim.add_chunk(0, 0);
    {
        RuleBench bench(sim, {0, 0}, -64, -64, 10);
        EXPECT_TRUE(bench.access().set_material_at(-1, 5, kStone));
        const UpdateRegion& record = bench.grid().record(0, 1);
        EXPECT_TRUE(record.active);
        EXPECT_EQ(bounds(record), (std::array<uint64_t, 4>{1023, 5, 1023, 5}));
        apply_dirty_grid(sim.world().materials.chunks, bench.grid());
    }
    const UpdateRegion& region = sim.world().materials.chunks.get({-1, 0})->region(15, 0);
    EXPECT_TRUE(region.active);
    EXPECT_EQ(bounds(region), (std::array<uint64_t, 4>{1023, 5, 1023, 5}));
}

TEST(MaterialStep, WaterFlowingAcrossAChunkBorderActivatesTheOtherChunk) {
    SimWorld sim;
    sim.add_chunk(-1, 0);
    sim.add_chunk(0, 0);
    sim.put(0, 6, kStone);
    sim.put(-1, 6, kStone);
    sim.put(0, 5, Material::water({FlowDirection::Left}));
    sim.step();
    EXPECT_EQ(sim.cell(-1, 5), make_cell(Material::water({FlowDirection::Left}),
                                         UpdateState::AlreadyUpdated));
    EXPECT_TRUE(cell_is_empty(sim.cell(0, 5)));
    const UpdateRegion& region = sim.world().materials.chunks.get({-1, 0})->region(15, 0);
    EXPECT_TRUE(region.active);
    EXPECT_EQ(region.max_x, 1023u);
    EXPECT_EQ(region.min_y, 5u);
}

// Every active region of every chunk has its bit in the chunk's mask of regions that may be
// active, or the step would miss it.
void expect_mask_holds_active_regions(const MaterialChunkMap& chunks, int tick) {
    for (const auto& [key, chunk] : chunks) {
        for (size_t i = 0; i < chunk.regions.size(); ++i) {
            if (!chunk.regions[i].active) continue;
            EXPECT_TRUE((chunk.maybe_active[i / 64] >> (i % 64)) & 1)
                << to_string(chunk.position()) << " region " << i << " tick " << tick;
        }
    }
}

TEST(MaterialStep, MaskOfMaybeActiveRegionsHoldsEveryActiveRegionAcrossSteps) {
    SimWorld sim;
    for (int32_t cy = -1; cy <= 0; ++cy) {
        for (int32_t cx = -1; cx <= 0; ++cx) sim.add_chunk(cx, cy);
    }
    // Water and sand falling and spreading across region and chunk borders around (0, 0).
    for (int64_t x = -70; x < 70; x += 3) sim.put(x, -40, Material::water({FlowDirection::Left}));
    for (int64_t x = -66; x < 66; x += 5) sim.put(x, -60, kSand);
    for (int64_t x = -80; x < 80; ++x) sim.put(x, 60, kStone);
    expect_mask_holds_active_regions(sim.world().materials.chunks, 0);
    for (int tick = 1; tick <= 40; ++tick) {
        sim.step();
        expect_mask_holds_active_regions(sim.world().materials.chunks, tick);
    }
}

TEST(MaterialStep, GatherTakesTheActiveRegionsInIndexOrderAndClearsTheMask) {
    MaterialChunkMap chunks(material_chunk_key);
    chunks.insert({0, 0}, MaterialChunk(0, 0));
    MaterialChunk& chunk = *chunks.get({0, 0});
    // Regions 255, 3, 64 and 130 (in each of the mask's words); region 3 is then cleared by
    // hand and keeps its bit, region 130 is activated by a merge.
    chunk.widen_region(1023, 1023);
    chunk.widen_region(3 * 64 + 1, 2);
    chunk.widen_region(5, 4 * 64 + 6);
    UpdateRegion record;
    record.include(2 * 64 + 7, 8 * 64 + 9);
    chunk.merge_region(130, record);
    chunk.regions[3].active = false;

    const std::vector<GatheredChunk> gathered = gather_active(chunks);
    ASSERT_EQ(gathered.size(), 1u);
    std::vector<uint64_t> taken;
    for (const UpdateRegion& region : gathered[0].regions) {
        taken.push_back(region.row * REGIONS_PER_ROW + region.col);
    }
    EXPECT_EQ(taken, (std::vector<uint64_t>{64, 130, 255}));
    EXPECT_EQ(bounds(gathered[0].regions[1]), (std::array<uint64_t, 4>{135, 521, 135, 521}));
    for (const UpdateRegion& region : chunk.regions) EXPECT_FALSE(region.active);
    EXPECT_EQ(chunk.maybe_active, (std::array<uint64_t, 4>{}));
    EXPECT_TRUE(gather_active(chunks)[0].regions.empty());
}

TEST(MaterialStep, AllTasksOfATickDrawTheSameNumbers) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    // Two methane blobs 192 cells apart (a multiple of 48, so the gas rules see the same
    // column phase) in regions (1, 2) and (4, 2), which run in different buckets.
    for (int64_t y = 150; y < 160; ++y) {
        for (int64_t x = 80; x < 90; ++x) {
            sim.put(x, y, Material::methane({0}));
            sim.put(x + 192, y, Material::methane({0}));
        }
    }
    for (int tick = 0; tick < 4; ++tick) {
        sim.step();
        for (int64_t y = 140; y < 170; ++y) {
            for (int64_t x = 70; x < 100; ++x) {
                ASSERT_EQ(sim.cell(x, y), sim.cell(x + 192, y)) << x << ", " << y << " tick " << tick;
            }
        }
    }
}

TEST(MaterialStep, StepWritesReachNoHooks) {
    // The step's writes go to the tick's fullness view only; the listeners registered in the
    // hooks hear the writes made outside the step.
    SimWorld sim;
    sim.add_chunk(0, 0);
    int heard = 0;
    sim.hooks().borrow_mut()->cell_changed_hooks.insert(
        [&heard](int32_t, int32_t, uint64_t, uint64_t, int64_t, int64_t, MaterialChange) {
            ++heard;
        });
    sim.put(300, 300, Material::water({FlowDirection::Left}));
    EXPECT_EQ(heard, 1);
    sim.step(5);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(sim.holds(300, 300, MaterialTag::Water));
}

TEST(MaterialStep, MissingChunkIsAWall) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    sim.put(100, 1023, kSand);
    sim.put(0, 500, Material::water({FlowDirection::Left}));
    sim.put(0, 501, kStone);
    sim.put(1, 500, kStone);
    sim.put(1, 501, kStone);
    sim.step(3);
    EXPECT_TRUE(sim.holds(100, 1023, MaterialTag::Sand1));
    EXPECT_TRUE(sim.holds(0, 500, MaterialTag::Water));
    // Resting things keep their regions active.
    EXPECT_TRUE(sim.region_of(100, 1023).active);
}

// Counts the cells holding a tag in a window of chunk (0, 0).
int count(SimWorld& sim, MaterialTag tag, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    int n = 0;
    for (int64_t y = y0; y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) n += sim.holds(x, y, tag) ? 1 : 0;
    }
    return n;
}

TEST(MaterialStep, MethaneLitByFireBurnsOutIntoSmoke) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    for (int64_t x = 495; x <= 505; ++x) sim.put(x, 601, kStone);
    for (int64_t x = 498; x <= 502; ++x) sim.put(x, 599, Material::methane({0}));
    sim.put(500, 600, Material::fire({30, 40}));
    bool saw_smoke = false;
    for (int tick = 0; tick < 150; ++tick) {
        sim.step();
        saw_smoke = saw_smoke || count(sim, MaterialTag::Smoke, 400, 300, 600, 600) > 0;
    }
    EXPECT_TRUE(saw_smoke);
    EXPECT_EQ(count(sim, MaterialTag::Methane, 400, 300, 600, 600), 0);
    EXPECT_EQ(count(sim, MaterialTag::Fire, 400, 300, 600, 600), 0);
}

TEST(MaterialStep, SparksTurnIntoSmoke) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    for (int64_t x = 300; x < 320; x += 2) sim.put(x, 800, Material::fire_spark({0}, 30));
    sim.step(120);  // life 30 steps down every third tick: gone after 87 ticks
    EXPECT_EQ(count(sim, MaterialTag::FireSpark, 250, 500, 370, 810), 0);
    EXPECT_GT(count(sim, MaterialTag::Smoke, 250, 500, 370, 810), 0);
}

// A small checkerboard of dirt blocks with water between them, above a stone floor, over
// four chunks; lots of random movement across regions, buckets and chunk borders.
void build_scene(SimWorld& sim) {
    for (int32_t cy = -1; cy <= 0; ++cy) {
        for (int32_t cx = -1; cx <= 0; ++cx) sim.add_chunk(cx, cy);
    }
    for (int64_t ty = -10; ty <= -1; ++ty) {
        const int64_t start = (ty & 1) != 0 ? -20 : -19;
        for (int64_t i = 0; i < 20; ++i) {
            sim.set_block(TileKind::Dirt, start + 2 * i, ty);
            for (int64_t cy = 0; cy < 8; ++cy) {
                for (int64_t cx = 0; cx < 8; ++cx) {
                    sim.put_kind((start + 2 * i + 1) * 8 + cx, ty * 8 + cy, MaterialKind::Water);
                }
            }
        }
    }
    for (int64_t x = -200; x < 200; ++x) sim.put(x, 40, kStone);
    for (int64_t x = -40; x < 40; ++x) sim.put_kind(x, -120, MaterialKind::Sand);
}

std::vector<Cell> run_scene(int threads, int ticks) {
    SimWorld sim(42);
    build_scene(sim);
    tbb::task_arena arena(threads);
    arena.execute([&] { sim.step(ticks); });
    return sim.snapshot();
}

TEST(MaterialStep, ResultsDoNotDependOnTheThreadCount) {
    const std::vector<Cell> start = run_scene(1, 0);
    const std::vector<Cell> one = run_scene(1, 60);
    const std::vector<Cell> many = run_scene(8, 60);
    const std::vector<Cell> many_again = run_scene(8, 60);
    ASSERT_EQ(one.size(), many.size());
    EXPECT_TRUE(one == many);
    EXPECT_TRUE(many == many_again);
    EXPECT_FALSE(start == one);  // the scene did move
}

}  // namespace
}  // namespace duskmire
