/*
 * Takes a snapshot of a generated start area, disturbs the world with benchmark scenes and checks
 * what restoring puts back and what it leaves alone. The fixture shares one fullness map between
 * the cell change listener, the simulation step and the restore, so material written by a scene
 * shows up both in the cells and in the grids. The snapshot has to be taken before a scene is
 * built, because the restore copies from it. The last test needs no world and pins the scenario
 * table that the other tests index into.
 */
#include "benchmark/world_snapshot.h"

#include <gtest/gtest.h>

#include "benchmark/scenarios.h"
#include "benchmark/scene_writes.h"
#include "client/client_config.h"
#include "engine/cell_change_listener.h"
#include "engine/fullness_map.h"
#include "engine/light_position.h"
#include "engine/world_gen.h"

namespace duskmire {
namespace {

// The benchmark's start area without a window: generated tiles and walls, empty material
// chunks, zeroed grids and the listener, as the client builds them.
class StartAreaTest : public ::testing::Test {
protected:
    static constexpr uint64_t kMultiplier = 2;

    StartAreaTest() {
        const WorldGen generator(BENCHMARK_CONFIG.seed);
        for (int32_t x = START_CHUNK_FIRST; x <= START_CHUNK_LAST; ++x) {
            for (int32_t y = START_CHUNK_FIRST; y <= START_CHUNK_LAST; ++y) {
                generator.generate_chunk(world, x, y);
                world.materials.chunks.insert({x, y}, MaterialChunk(x, y));
                fullness.borrow_mut()->insert({x, y}, FullnessGrid(fullness_side(kMultiplier), x, y));
            }
        }
        hooks.borrow_mut()->cell_changed_hooks.insert(CellChangeListener{fullness, kMultiplier});
    }

    // The mutable borrow is taken anew for each tick and lasts to the end of that iteration, so it
    // covers the whole world step and is released before a test reads the grids. The view must
    // carry the same multiplier as the grids and the listener.
    void step(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            auto map = fullness.borrow_mut();
            FullnessView view = map->view();
            view.light_multiplier = kMultiplier;
            world.step(hooks, std::move(view));
        }
    }

    uint64_t filled_cells() const {
        uint64_t filled = 0;
        for (const auto& [key, chunk] : world.materials.chunks) {
            for (const Cell cell : chunk.cells) filled += cell_has_material(cell) ? 1 : 0;
        }
        return filled;
    }
    // Adds one for a lit cell on top of its material count. Nothing is subtracted, so a total of
    // zero means that no cell has a count or light in its first channel.
    uint64_t grid_total() const {
        uint64_t total = 0;
        for (const auto& [key, grid] : *fullness.borrow()) {
            for (const FullnessCell& cell : grid.cells) total += cell.count + (cell.light[0] != 0);
        }
        return total;
    }

    Shared<Hooks> hooks = Shared<Hooks>::make();
    // Members are built in declaration order, so the hooks must stay above the world that receives
    // them.
    World world{hooks, BENCHMARK_CONFIG.seed};
    Shared<FullnessMap> fullness = Shared<FullnessMap>::make();
};

TEST_F(StartAreaTest, SnapshotCopiesTheTwentyFiveChunksInOrder) {
    const StartChunks saved = snapshot_start_chunks(world);
    ASSERT_EQ(saved.tiles.size(), 25u);
    ASSERT_EQ(saved.materials.size(), 25u);
    // The order is x outside, y inside, both from -1 to 3: the index is (x + 1) * 5 + (y + 1), so
    // 1 is chunk (-1, 0) and 24 is chunk (3, 3).
    EXPECT_EQ(saved.tiles[0].chunk_x, -1);
    EXPECT_EQ(saved.tiles[0].chunk_y, -1);
    EXPECT_EQ(saved.tiles[1].chunk_x, -1);
    EXPECT_EQ(saved.tiles[1].chunk_y, 0);
    EXPECT_EQ(saved.materials[24].chunk_x, 3);
    EXPECT_EQ(saved.materials[24].chunk_y, 3);
    for (const SavedTileChunk& s : saved.tiles) {
        EXPECT_EQ(s.chunk.tiles, world.tiles.borrow()->get({s.chunk_x, s.chunk_y})->tiles);
    }
}

TEST_F(StartAreaTest, RestoreAfterAScenarioEmptiesEveryCellAndZeroesEveryGrid) {
    const StartChunks saved = snapshot_start_chunks(world);
    const std::vector<Scenario> scenarios = benchmark_scenarios();
    // The wall is changed after the snapshot, and its value is copied, so the last check can tell
    // a wall left alone from one put back.
    set_wall(*world.walls.borrow_mut(), NO_WALL, {40, -40});
    const Wall changed_wall = *get_wall(*world.walls.borrow(), {40, -40});

    build_scene(world, scenarios[3]);  // methane in a wooden box, set alight
    step(60);
    // These three checks show that the scene really left cells, grid values and a wooden tile
    // behind; without them the zeros after the restore would prove nothing.
    ASSERT_GT(filled_cells(), 0u);
    ASSERT_GT(grid_total(), 0u);
    ASSERT_EQ(get_tile(*world.tiles.borrow(), {35, -70})->kind(), TileKind::Wood);

    restore_world(world, fullness, kMultiplier, saved);
    EXPECT_EQ(filled_cells(), 0u);
    EXPECT_EQ(grid_total(), 0u);
    EXPECT_EQ(fullness.borrow()->size(), 25u);
    for (const auto& [key, grid] : *fullness.borrow()) EXPECT_EQ(grid.side, 256u);
    for (const auto& [key, chunk] : world.materials.chunks) {
        for (const UpdateRegion& region : chunk.regions) EXPECT_FALSE(region.active);
    }
    for (const SavedTileChunk& s : saved.tiles) {
        EXPECT_EQ(s.chunk.tiles, world.tiles.borrow()->get({s.chunk_x, s.chunk_y})->tiles);
    }
    // Walls are not restored.
    EXPECT_EQ(*get_wall(*world.walls.borrow(), {40, -40}), changed_wall);
}

TEST_F(StartAreaTest, RestoreOfAMissingChunkIsFatal) {
    const StartChunks saved = snapshot_start_chunks(world);
    // The chunk is removed after the snapshot, so the saved data still holds a chunk that the
    // world no longer has.
    world.materials.chunks.remove({2, 2});
    EXPECT_DEATH(restore_world(world, fullness, kMultiplier, saved), "material chunk");
}

TEST_F(StartAreaTest, SceneWritesGoOnlyIntoExistingChunks) {
    // Chunk -1 covers the cells -1024 to -1. Cell -1025 therefore falls into chunk -2, which the
    // fixture never creates, and the write reports false.
    EXPECT_FALSE(set_world_material(world.materials, {-1025, 0}, MaterialKind::Water));
    EXPECT_TRUE(set_world_material(world.materials, {0, -1024}, MaterialKind::Water));
}

TEST_F(StartAreaTest, ScenarioFiveBuildsItsCheckerboard) {
    build_scene(world, benchmark_scenarios()[4]);
    const auto tiles = world.tiles.borrow();
    EXPECT_EQ(get_tile(*tiles, {6, -80})->kind(), TileKind::Dirt);
    EXPECT_EQ(get_tile(*tiles, {76, -80})->kind(), TileKind::Dirt);
    EXPECT_EQ(get_tile(*tiles, {5, -79})->kind(), TileKind::Dirt);
    const MaterialChunk& chunk = *world.materials.chunks.get({0, -1});
    // Takes world cell positions, which must lie in chunk (0, -1), the one chunk looked up here.
    const auto cell_at = [&](int64_t x, int64_t y) {
        return chunk.cell(WorldMaterialPosition{x, y}.to_chunk_material_position(chunk.origin()));
    };
    // Water in the free cells of the tiles between the blocks.
    EXPECT_EQ(cell_tag(cell_at(7 * 8 + 3, -80 * 8 + 3)), MaterialTag::Water);
    EXPECT_EQ(cell_tag(cell_at(6 * 8 + 3, -79 * 8 + 3)), MaterialTag::Water);
    EXPECT_TRUE(cell_is_empty(cell_at(6 * 8 + 3, -80 * 8 + 3)));
}

TEST(ScenarioTableTest, EightScenesWithTheirTicksAndFire) {
    const std::vector<Scenario> scenarios = benchmark_scenarios();
    ASSERT_EQ(scenarios.size(), 8u);
    const uint64_t ticks[] = {1200, 1200, 1200, 1200, 720, 1440, 1440, 720};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(scenarios[i].ticks, ticks[i]) << i;
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(scenarios[3].fire_after_fill.size(), 1u);
    EXPECT_EQ(scenarios[3].fire_after_fill[0], (WorldMaterialPosition{360, -481}));
    const std::vector<WorldMaterialPosition> six = {{600, -481}, {320, -561}, {599, -640}, {41, -639}};
    EXPECT_EQ(scenarios[5].fire_before_fill, six);
    const std::vector<WorldMaterialPosition> seven = {{760, -481}, {296, -561}, {759, -640}, {-159, -639}};
    EXPECT_EQ(scenarios[6].fire_before_fill, seven);
    EXPECT_EQ(scenarios[1].outline.openings.size(), 5u);
    EXPECT_EQ(scenarios[7].checkerboard.first_y, -100);
    EXPECT_EQ(scenarios[7].checkerboard.first_block_x, -10);
    EXPECT_EQ(scenarios[7].checkerboard.blocks_per_row, 53);
}

}  // namespace
}  // namespace duskmire
