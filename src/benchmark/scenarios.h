#pragma once

#include <cstdint>
#include <vector>

#include "benchmark/vector2.h"
#include "engine/material_kind.h"
#include "engine/positions.h"
#include "engine/tile.h"
#include "engine/world.h"

namespace duskmire {

// A box of blocks: the border of tiles x to x + w, y -70 to -60, with openings in it.
struct OutlineScene {
    int64_t x = 0;
    int64_t w = 0;
    std::vector<Vector2> openings;
};

// Rows of alternating blocks and material tiles.
struct CheckerboardScene {
    int64_t first_y = 0;
    int64_t last_y = 0;
    int64_t first_block_x = 0;
    int64_t blocks_per_row = 0;
};

// One benchmark scene and how many ticks it runs.
struct Scenario {
    TileKind block = TileKind::Empty;
    bool is_outline = true;
    OutlineScene outline;
    CheckerboardScene checkerboard;
    MaterialKind fill = MaterialKind::Water;
    std::vector<WorldMaterialPosition> fire_before_fill;
    std::vector<WorldMaterialPosition> fire_after_fill;
    uint64_t ticks = 0;
};

// The eight scenes, in the order they run.
std::vector<Scenario> benchmark_scenarios();

// Writes the scene's blocks (under one writing borrow of the tile map), then the fire cells
// that come before the fill, the material, and the fire cells that come after it.
void build_scene(World& world, const Scenario& scenario);

}  // namespace duskmire
