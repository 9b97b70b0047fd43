#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/units.h"

namespace duskmire {

inline constexpr uint64_t MAX_LOCAL_CELL = MATERIAL_CHUNK_SIZE - 1;

// One 64 by 64-cell region of a material chunk and the rectangle of it that the next step
// must simulate. While `active` is false the rectangle means nothing: the first cell that
// activates the region sets all four bounds. The same record fills the step's dirty grids.
struct UpdateRegion {
    // The dirty rectangle in chunk-local cells, inclusive; the bounds never pass 1023.
    uint64_t min_y = 0;
    uint64_t min_x = 0;
    uint64_t max_x = 0;
    uint64_t max_y = 0;
    uint64_t col = 0;  // the region's column in its chunk, 0 to 15
    uint64_t row = 0;  // the region's row in its chunk, 0 to 15
    bool active = false;

    // Widens the rectangle to hold the chunk-local cell (x, y), or starts a new one-cell
    // rectangle when the region is inactive; the region becomes active.
    // Every write of the step marks a cell, so this is written as selects, without branches.
    void include(uint64_t x, uint64_t y) {
        min_x = active && min_x <= x ? min_x : x;
        max_x = active && max_x >= x ? max_x : std::min(x, MAX_LOCAL_CELL);
        min_y = active && min_y <= y ? min_y : y;
        max_y = active && max_y >= y ? max_y : std::min(y, MAX_LOCAL_CELL);
        active = true;
    }

    // Merges the rectangle of an active record into this region: the smallest rectangle
    // holding both, or a copy when this region is inactive. The region becomes active.
    void merge(const UpdateRegion& other) {
        if (active) {
            min_x = std::min(min_x, other.min_x);
            min_y = std::min(min_y, other.min_y);
            max_x = std::max(max_x, other.max_x);
            max_y = std::max(max_y, other.max_y);
        } else {
            min_x = other.min_x;
            min_y = other.min_y;
            max_x = other.max_x;
            max_y = other.max_y;
        }
        active = true;
    }

    friend constexpr bool operator==(const UpdateRegion&, const UpdateRegion&) = default;
};

}  // namespace duskmire
