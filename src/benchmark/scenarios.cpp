/*
 * Scenes are described as plain data first and written into a world later. `benchmark_scenarios`
 * assembles the list through the two builder helpers, and `build_scene` turns one entry into tiles
 * and material cells. The `is_outline` flag decides which of the two shape structs is read, both
 * for the blocks and for the fill, so the two writers must derive their positions from the same
 * shape. Fire cells are kept in two lists because their place in the write order differs between
 * scenes.
 */
#include "benchmark/scenarios.h"

#include "benchmark/scene_shapes.h"
#include "benchmark/scene_writes.h"

namespace duskmire {
namespace {

Scenario outline(TileKind block, int64_t x, int64_t w, std::vector<Vector2> openings,
                 MaterialKind fill, uint64_t ticks) {
    Scenario s;
    s.block = block;
    s.is_outline = true;
    s.outline = {x, w, std::move(openings)};
    s.fill = fill;
    s.ticks = ticks;
    return s;
}

Scenario checkerboard(TileKind block, int64_t first_y, int64_t first_block_x, int64_t count,
                      MaterialKind fill, uint64_t ticks) {
    Scenario s;
    s.block = block;
    s.is_outline = false;
    // Each checkerboard ends at row -60; only its first row varies.
    s.checkerboard = {first_y, -60, first_block_x, count};
    s.fill = fill;
    s.ticks = ticks;
    return s;
}

// The four fire cells of a burning checkerboard, from the tiles at its corners: above the
// bottom-right and the top-middle tile, left of the top-right tile, and one cell in from the
// top-left tile's corner.
std::vector<WorldMaterialPosition> checkerboard_fire(int64_t right_x, int64_t middle_x,
                                                     int64_t left_x) {
    // With (75, 40, 5) the cells are (600, -481), (320, -561), (599, -640) and (41, -639), at
    // eight cells to a tile.
    return {cell_above(tile_to_material_position({right_x, -60})),
            cell_above(tile_to_material_position({middle_x, -70})),
            cell_left(tile_to_material_position({right_x, -80})),
            cell_right(cell_below(tile_to_material_position({left_x, -80})))};
}

void write_blocks(TileMap& tiles, const Scenario& scenario) {
    if (scenario.is_outline) {
        const OutlineScene& o = scenario.outline;
        for (const Vector2& p : rectangle_outline(o.x, o.w)) set_tile(tiles, scenario.block, {p.x, p.y});
        // Openings come after the border because they clear blocks it has just set. In the first
        // scene, (40, -60) leaves a gap in the bottom row of tiles 35 to 45.
        for (const Vector2& p : o.openings) set_tile(tiles, TileKind::Empty, {p.x, p.y});
        return;
    }
    const CheckerboardScene& c = scenario.checkerboard;
    for (const CheckerboardRow& row :
         checkerboard_rows(c.first_y, c.last_y, c.first_block_x, c.blocks_per_row)) {
        for (int64_t i = 0; i < row.count; ++i) set_tile(tiles, scenario.block, {row.block_x(i), row.y});
    }
}

void fill_material(MaterialChunks& materials, const Scenario& scenario) {
    if (scenario.is_outline) {
        const OutlineScene& o = scenario.outline;
        // These bounds are the inside of the border that `rectangle_outline` draws at rows -70 and
        // -60, so the two must change together. With x = 35 and w = 10, tiles 36 to 44 are filled
        // over nine rows, 81 in all.
        for (int64_t y = -69; y <= -61; ++y) {
            for (int64_t x = o.x + 1; x <= o.x + o.w - 1; ++x) fill_tile(materials, {x, y}, scenario.fill);
        }
        return;
    }
    const CheckerboardScene& c = scenario.checkerboard;
    for (const CheckerboardRow& row :
         checkerboard_rows(c.first_y, c.last_y, c.first_block_x, c.blocks_per_row)) {
        // The last filled tile lies one past the row's last block: 36 blocks from 5 end at 75, and
        // the fill ends at 76.
        for (int64_t i = 0; i < row.count; ++i) fill_tile(materials, {row.fill_x(i), row.y}, scenario.fill);
    }
}

}  // namespace

// Callers pick a scene by its position, so reordering the entries changes which scene a number
// means. Each `back()` line adds fire to the scene pushed just before it and must stay directly
// behind it.
std::vector<Scenario> benchmark_scenarios() {
    std::vector<Scenario> scenarios;
    scenarios.push_back(outline(TileKind::Dirt, 35, 10, {{40, -60}}, MaterialKind::Water, 1200));
    scenarios.push_back(outline(TileKind::Dirt, 30, 30,
                                {{35, -60}, {40, -60}, {45, -60}, {50, -60}, {55, -60}},
                                MaterialKind::Water, 1200));
    scenarios.push_back(outline(TileKind::Stone, 35, 10, {{40, -60}}, MaterialKind::Acid, 1200));
    scenarios.push_back(outline(TileKind::Wood, 35, 10, {{40, -60}}, MaterialKind::Methane, 1200));
    scenarios.back().fire_after_fill = {cell_above(tile_to_material_position({45, -60}))};
    scenarios.push_back(checkerboard(TileKind::Dirt, -80, 5, 36, MaterialKind::Water, 720));
    scenarios.push_back(checkerboard(TileKind::Wood, -80, 5, 36, MaterialKind::Methane, 1440));
    scenarios.back().fire_before_fill = checkerboard_fire(75, 40, 5);
    scenarios.push_back(checkerboard(TileKind::Wood, -80, -20, 58, MaterialKind::Methane, 1440));
    scenarios.back().fire_before_fill = checkerboard_fire(95, 37, -20);
    scenarios.push_back(checkerboard(TileKind::Dirt, -100, -10, 53, MaterialKind::Water, 720));
    return scenarios;
}

// The world must already hold the chunks the scene covers. The tile map's borrow ends with the
// first statement, before any material is written. An empty fire list simply adds nothing.
void build_scene(World& world, const Scenario& scenario) {
    write_blocks(*world.tiles.borrow_mut(), scenario);
    for (const WorldMaterialPosition& cell : scenario.fire_before_fill) {
        set_world_material(world.materials, cell, MaterialKind::Fire);
    }
    fill_material(world.materials, scenario);
    for (const WorldMaterialPosition& cell : scenario.fire_after_fill) {
        set_world_material(world.materials, cell, MaterialKind::Fire);
    }
}

}  // namespace duskmire
