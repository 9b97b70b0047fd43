#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/cell_change_listener.h"
#include "engine/fullness_map.h"
#include "engine/light_position.h"
#include "engine/material_kind.h"
#include "engine/material_record.h"
#include "engine/world.h"

namespace duskmire {
namespace {

// The grids follow the cells only through reported changes. These tests run the real writers
// (the outside table with the listener, the step with the tick's view) and compare the grids
// with a count taken from the cells, which the program itself never takes.
class FullnessTracking : public testing::TestWithParam<uint64_t> {
protected:
    const uint64_t m = GetParam();
    Shared<Hooks> hooks = Shared<Hooks>::make();
    World world{hooks, 99};
    Shared<FullnessMap> fullness = Shared<FullnessMap>::make();

    void SetUp() override {
        for (int32_t x = 0; x <= 1; ++x) {
            world.tiles.borrow_mut()->insert({x, 0}, TileChunk({x, 0}));
            world.walls.borrow_mut()->insert({x, 0}, WallChunk({x, 0}));
            world.materials.chunks.insert({x, 0}, MaterialChunk(x, 0));
            fullness.borrow_mut()->insert({x, 0}, FullnessGrid(fullness_side(m), x, 0));
        }
        hooks.borrow_mut()->cell_changed_hooks.insert(CellChangeListener{fullness, m});
        // A stone floor across both chunks, so material piles up at the chunk border.
        for (int64_t tx = 100; tx < 160; ++tx) {
            ASSERT_TRUE(set_tile(*world.tiles.borrow_mut(), TileKind::Stone, {tx, 40}));
        }
    }

    // Writes a rectangle of world cells outside the step, like the editor and the benchmark.
    void fill(MaterialKind kind, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        for (int64_t y = y0; y < y1; ++y) {
            for (int64_t x = x0; x < x1; ++x) {
                MaterialChunk& chunk = *world.materials.chunks.get_at(x, y);
                const Material material = to_material(kind, world.materials.rng);
                chunk.set_material(world.materials.callbacks, material,
                                   {static_cast<uint64_t>(x - chunk.origin_x),
                                    static_cast<uint64_t>(y - chunk.origin_y)},
                                   true);
            }
        }
    }

    void step() {
        const auto map = fullness.borrow_mut();
        FullnessView view = map->view();
        view.light_multiplier = m;
        world.step(hooks, std::move(view));
    }

    uint64_t lit_light_cells() {
        uint64_t lit = 0;
        for (const auto& [key, grid] : *fullness.borrow()) {
            for (const FullnessCell& cell : grid.cells) lit += cell.light[0] > 0 ? 1 : 0;
        }
        return lit;
    }

    // Compares every grid with a count taken from its chunk's cells; returns the number of
    // filled cells, so a test can tell that something was there to follow.
    uint64_t expect_grids_match_cells() {
        uint64_t filled = 0;
        const auto map = fullness.borrow();
        for (const auto& [key, chunk] : world.materials.chunks) {
            const FullnessGrid& grid = *map->get(chunk.position());
            FullnessGrid recount(grid.side, grid.chunk_x, grid.chunk_y);
            for (uint64_t y = 0; y < MATERIAL_CHUNK_SIZE; ++y) {
                for (uint64_t x = 0; x < MATERIAL_CHUNK_SIZE; ++x) {
                    const Cell cell = chunk.cell({x, y});
                    if (cell_is_empty(cell)) continue;
                    ++filled;
                    const LightCellPosition light = light_cell_position(x, y, m);
                    recount.apply_material_change(light.x, light.y,
                                                  {OptionalMaterial::none(), cell_material(cell)});
                }
            }
            EXPECT_EQ(grid.cells, recount.cells) << "chunk " << chunk.chunk_x;
        }
        return filled;
    }
};

TEST_P(FullnessTracking, GridsFollowOutsideWritesAndTheStep) {
    // Sand and water fall onto the floor across the chunk border; methane rises into a fire.
    // The floor covers world cells x 800 to 1279, y 320 to 327; chunk 1 starts at x 1024.
    fill(MaterialKind::Sand, 990, 100, 1060, 140);
    fill(MaterialKind::Water, 900, 200, 1150, 240);
    fill(MaterialKind::Methane, 820, 250, 880, 300);
    fill(MaterialKind::Fire, 820, 240, 880, 246);
    const uint64_t placed = expect_grids_match_cells();
    EXPECT_GT(placed, 10000u);
    const std::vector<Cell> before = world.materials.chunks.get({0, 0})->cells;
    for (int tick = 1; tick <= 90; ++tick) {
        step();
        if (tick % 30 == 0) {
            expect_grids_match_cells();
            if (HasFailure()) return;
            EXPECT_GT(lit_light_cells(), 0u) << "tick " << tick;  // the fire still burns
        }
    }
    // The step did move material (and burn it), so the grids had changes to follow.
    const std::vector<Cell>& after = world.materials.chunks.get({0, 0})->cells;
    uint64_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        changed += cell_optional_material(after[i]) == cell_optional_material(before[i]) ? 0 : 1;
    }
    EXPECT_GT(changed, 5000u);
    // Emptying through the outside table takes everything away again.
    for (auto& [key, chunk] : world.materials.chunks) {
        for (uint64_t y = 0; y < MATERIAL_CHUNK_SIZE; ++y) {
            for (uint64_t x = 0; x < MATERIAL_CHUNK_SIZE; ++x) {
                if (cell_has_material(chunk.cell({x, y}))) {
                    chunk.take_material(world.materials.callbacks, {x, y});
                }
            }
        }
    }
    EXPECT_EQ(expect_grids_match_cells(), 0u);
    for (const auto& [key, grid] : *fullness.borrow()) {
        for (const FullnessCell& cell : grid.cells) ASSERT_EQ(cell, FullnessCell{});
    }
}

INSTANTIATE_TEST_SUITE_P(Multipliers, FullnessTracking, testing::Values(1, 2, 4),
                         [](const testing::TestParamInfo<uint64_t>& info) {
                             return "M" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace duskmire
