#pragma once

#include <cstdint>
#include <vector>

#include "benchmark/vector2.h"
#include "engine/positions.h"

namespace duskmire {

// The integer points from a to b, both included, along the longer axis. Exact for horizontal
// and vertical lines, the only ones the scenes use; a line running backwards along its
// stepping axis has no points. A pair that is one and the same point is a broken invariant.
std::vector<Vector2> line_points(Vector2 a, Vector2 b);

// The border tiles of the rectangle x to x + w, y -70 to -60, each once: the top row, the
// bottom row, then the left and the right column between them.
std::vector<Vector2> rectangle_outline(int64_t x, int64_t w);

// One row of a checkerboard scene: `count` blocks at start, start + 2, ..., and the material
// in the tiles right of each block.
struct CheckerboardRow {
    int64_t y = 0;
    int64_t start = 0;
    int64_t count = 0;

    int64_t block_x(int64_t i) const { return start + 2 * i; }
    int64_t fill_x(int64_t i) const { return start + 2 * i + 1; }
};

// The rows first_y to last_y of a checkerboard whose odd rows start at `first_block_x` and
// whose even rows start one tile further right.
std::vector<CheckerboardRow> checkerboard_rows(int64_t first_y, int64_t last_y,
                                               int64_t first_block_x, int64_t blocks_per_row);

// The tile's top-left cell.
WorldMaterialPosition tile_to_material_position(Vector2 tile);

WorldMaterialPosition cell_above(WorldMaterialPosition cell);
WorldMaterialPosition cell_below(WorldMaterialPosition cell);
WorldMaterialPosition cell_left(WorldMaterialPosition cell);
WorldMaterialPosition cell_right(WorldMaterialPosition cell);

}  // namespace duskmire
