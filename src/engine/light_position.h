#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "platform/fatal.h"

namespace duskmire {

// The lighting works on light cells: `light_multiplier` m (1, 2 or 4) light cells per tile edge,
// so one light cell covers 8/m by 8/m material cells and a chunk's fullness grid has 128·m
// light cells per edge.

// Light cells per tile edge for each lighting quality (`scale_index` 0, 1, 2).
inline constexpr uint64_t LIGHT_MULTIPLIERS[3] = {1, 2, 4};

// Light cells per tile edge for a lighting quality.
inline uint64_t light_multiplier_of(uint8_t scale_index) {
    if (scale_index >= 3) [[unlikely]] {
        fatal("index out of bounds: the len is 3 but the index is " +
              std::to_string(scale_index));
    }
    return LIGHT_MULTIPLIERS[scale_index];
}

// Light cells per edge of a chunk's fullness grid.
constexpr uint64_t fullness_side(uint64_t light_multiplier) { return 128 * light_multiplier; }

// Material cells covered by one light cell: 64, 16 or 4 for the multipliers in use.
constexpr uint64_t light_cell_capacity(uint64_t light_multiplier) {
    return 64 / (light_multiplier * light_multiplier);
}

// World units per light cell edge: 32 (a tile) divided by the multiplier. 0 for a multiplier
// above 32, which no conversion accepts.
constexpr uint64_t light_cell_units(uint64_t light_multiplier) {
    if (light_multiplier == 0) return 0;
    // Runs for every cell change: the power-of-two multipliers in use take a shift, not a division.
    if ((light_multiplier & (light_multiplier - 1)) == 0) {
        return light_multiplier > 32 ? 0 : 32 >> std::countr_zero(light_multiplier);
    }
    return 32 / light_multiplier;
}

// The light-cell coordinate of a chunk-local material cell coordinate (0 to 1023): the cell's
// world-unit offset (4 units per cell) divided by the light cell's width in world units.
// A multiplier of 0 or above 32 leaves no light-cell width to divide by and is fatal.
inline uint64_t light_cell_coordinate(uint64_t material_coordinate, uint64_t light_multiplier) {
    const uint64_t units = light_cell_units(light_multiplier);
    if (units == 0) [[unlikely]] {
        fatal("attempt to divide by zero");
    }
    const uint64_t offset = material_coordinate * 4;
    // The multipliers in use give power-of-two widths, where a shift gives the same quotient
    // as the division at a fraction of its cost; this runs for every cell change.
    if ((units & (units - 1)) == 0) [[likely]] {  // a power of two; no popcount instruction needed
        return offset >> std::countr_zero(units);
    }
    return offset / units;
}

// A light cell within a chunk's fullness grid.
struct LightCellPosition {
    uint64_t x = 0;
    uint64_t y = 0;
    friend constexpr bool operator==(const LightCellPosition&, const LightCellPosition&) = default;
};

// The light cell of the grid over chunk-local material cell (x, y).
inline LightCellPosition light_cell_position(uint64_t x, uint64_t y, uint64_t light_multiplier) {
    return {light_cell_coordinate(x, light_multiplier), light_cell_coordinate(y, light_multiplier)};
}

}  // namespace duskmire
