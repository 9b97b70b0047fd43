/*
 * Checks that a change of one material cell reaches the fullness count of the one light cell
 * covering it, and that nothing else is counted. The tests call the listener directly or through
 * the hooks on a shared map prepared with a single chunk's grid, then read the counts back. The
 * map is lent out under borrow rules checked at run time, so a test must not hold a borrow while
 * the listener runs.
 */
#include "engine/cell_change_listener.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/fullness_map.h"
#include "engine/hooks.h"
#include "engine/material.h"
#include "platform/shared.h"

namespace duskmire {
namespace {

constexpr OptionalMaterial kNone = OptionalMaterial::none();
const Material kWater = Material::water({FlowDirection::Left});

Shared<FullnessMap> map_with_chunk(uint64_t m, ChunkPosition chunk) {
    Shared<FullnessMap> fullness = Shared<FullnessMap>::make();
    fullness.borrow_mut()->insert(chunk, FullnessGrid(fullness_side(m), chunk.x, chunk.y));
    return fullness;
}

struct ListenerCase {
    uint64_t m;
    uint64_t light_x, light_y;  // light cell of chunk-local material cell (15, 9)
};

class CellChangeListenerScale : public testing::TestWithParam<ListenerCase> {};

TEST_P(CellChangeListenerScale, UpdatesTheLightCellOfTheChangedCell) {
    const ListenerCase& c = GetParam();
    const Shared<FullnessMap> fullness = map_with_chunk(c.m, {2, -1});
    const CellChangeListener listener{fullness, c.m};
    // The chunk-local cell comes first, then the same cell in world coordinates: chunk 2 begins at
    // 2 * 1024 = 2048, chunk -1 at -1024.
    listener(2, -1, 15, 9, 2 * 1024 + 15, -1024 + 9, {kNone, kWater});
    const auto map = fullness.borrow();
    const FullnessGrid& grid = *map->get({2, -1});
    EXPECT_EQ(grid.cell(c.light_y * grid.side + c.light_x).count, 1u);
    uint64_t total = 0;
    // The sum over the whole grid shows that no second cell was raised along with the expected
    // one.
    for (const FullnessCell& cell : grid.cells) total += cell.count;
    EXPECT_EQ(total, 1u);
}

// The expected cells follow local * m / 8, rounded down: for m = 4, 15 * 4 / 8 = 7 and 9 * 4 / 8 =
// 4.
INSTANTIATE_TEST_SUITE_P(ScaleIndices, CellChangeListenerScale,
                         testing::Values(ListenerCase{1, 1, 1}, ListenerCase{2, 3, 2},
                                         ListenerCase{4, 7, 4}));

TEST(CellChangeListener, IgnoresAChunkWithoutAGrid) {
    const Shared<FullnessMap> fullness = map_with_chunk(2, {0, 0});
    const CellChangeListener listener{fullness, 2};
    // Chunk (1, 0) has no grid; the change must not end up in its neighbour's grid instead.
    listener(1, 0, 0, 0, 1024, 0, {kNone, kWater});
    uint64_t total = 0;
    for (const FullnessCell& cell : fullness.borrow()->get({0, 0})->cells) total += cell.count;
    EXPECT_EQ(total, 0u);
}

TEST(CellChangeListener, RunsFromTheHooksAndKeepsTheHandle) {
    const Shared<FullnessMap> fullness = map_with_chunk(2, {0, 0});
    const Shared<Hooks> hooks = Shared<Hooks>::make();
    hooks.borrow_mut()->cell_changed_hooks.insert(CellChangeListener{fullness, 2});
    // One handle is the local one, the other belongs to the listener stored in the hooks.
    EXPECT_EQ(fullness.use_count(), 2);
    run_hooks(hooks, &Hooks::cell_changed_hooks, [](const Hooks::CellChangedHook& hook) {
        hook(0, 0, 4, 4, 4, 4, {kNone, kWater});
        return true;
    });
    // With m = 2, cell (4, 4) falls in light cell (1, 1); at 256 cells a row that is index 1 * 256
    // + 1 = 257.
    EXPECT_EQ(fullness.borrow()->get({0, 0})->cell(257).count, 1u);
}

TEST(CellChangeListener, ABorrowedMapIsFatal) {
    const Shared<FullnessMap> fullness = map_with_chunk(2, {0, 0});
    const CellChangeListener listener{fullness, 2};
    // This borrow has to stay alive during the call, as it is what makes the listener's own borrow
    // fail.
    const auto reading = fullness.borrow();
    EXPECT_DEATH(listener(0, 0, 0, 0, 0, 0, {kNone, kWater}), "already borrowed");
}

}  // namespace
}  // namespace duskmire
