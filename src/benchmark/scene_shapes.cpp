/*
 * Scene geometry is worked out here as lists of positions, without touching a world. Borders are
 * joined from straight lines, checkerboards are described row by row, and tile positions are
 * converted to the finer material cells. Y grows downwards, so the cell above has the smaller y.
 */
#include "benchmark/scene_shapes.h"

#include <cstdlib>

#include "platform/fatal.h"

namespace duskmire {

std::string to_string(const Vector2& v) {
    return "Vector2 [" + std::to_string(v.x) + ", " + std::to_string(v.y) + "]";
}

std::ostream& operator<<(std::ostream& out, const Vector2& v) { return out << to_string(v); }

std::vector<Vector2> line_points(Vector2 a, Vector2 b) {
    const int64_t dx = b.x - a.x;
    const int64_t dy = b.y - a.y;
    std::vector<Vector2> points;
    // The axis is chosen by length, so that a line drawn backwards yields nothing instead of
    // dividing by its zero-length other axis.
    if (std::llabs(dx) > std::llabs(dy)) {
        // The slope is an integer quotient, and with the longer x axis it is 0, so y stays at
        // `a.y`.
        for (int64_t x = a.x; x <= b.x; ++x) points.push_back({x, a.y + (dy / dx) * (x - a.x)});
        return points;
    }
    // Here |dx| is at most |dy|, so a zero dy means both points coincide, and the slope below
    // would divide by zero. A rectangle of width 0 ends up here.
    if (dy == 0) fatal(to_string(a) + ", " + to_string(b));
    for (int64_t y = a.y; y <= b.y; ++y) points.push_back({a.x + (dx / dy) * (y - a.y), y});
    return points;
}

std::vector<Vector2> rectangle_outline(int64_t x, int64_t w) {
    std::vector<Vector2> points;
    // The columns stop one tile short of each row, so no corner is listed twice. A width of 10
    // gives 11 + 11 + 9 + 9 = 40 tiles.
    for (const auto& [a, b] : {std::pair{Vector2{x, -70}, Vector2{x + w, -70}},
                               std::pair{Vector2{x, -60}, Vector2{x + w, -60}},
                               std::pair{Vector2{x, -69}, Vector2{x, -61}},
                               std::pair{Vector2{x + w, -69}, Vector2{x + w, -61}}}) {
        const std::vector<Vector2> side = line_points(a, b);
        points.insert(points.end(), side.begin(), side.end());
    }
    return points;
}

std::vector<CheckerboardRow> checkerboard_rows(int64_t first_y, int64_t last_y,
                                               int64_t first_block_x, int64_t blocks_per_row) {
    std::vector<CheckerboardRow> rows;
    for (int64_t y = first_y; y <= last_y; ++y) {
        const bool odd = (y & 1) != 0;  // two's-complement parity: -79 is odd
        // The shift staggers neighbouring rows: with a first block at 5, row -79 starts at 5 and
        // row -80 at 6.
        rows.push_back({y, odd ? first_block_x : first_block_x + 1, blocks_per_row});
    }
    return rows;
}

WorldMaterialPosition tile_to_material_position(Vector2 tile) {
    // Multiplying is exact for negative tiles too: row -60 begins at cell -480 and ends at -473.
    return {tile.x * 8, tile.y * 8};
}

WorldMaterialPosition cell_above(WorldMaterialPosition cell) { return {cell.x, cell.y - 1}; }
WorldMaterialPosition cell_below(WorldMaterialPosition cell) { return {cell.x, cell.y + 1}; }
WorldMaterialPosition cell_left(WorldMaterialPosition cell) { return {cell.x - 1, cell.y}; }
WorldMaterialPosition cell_right(WorldMaterialPosition cell) { return {cell.x + 1, cell.y}; }

}  // namespace duskmire
