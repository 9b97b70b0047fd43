#pragma once

#include <cstdint>

#include "engine/material.h"

namespace duskmire {

// The per-tick view of the lighting's fullness grids that the material step writes every cell
// change into. The grids themselves are not built yet, so the view holds none and ignores
// every change, as a view without a grid for the chunk does.
struct FullnessView {
    uint64_t light_multiplier = 1;  // light cells per tile edge

    // Applies one cell change at chunk (chunk_x, chunk_y), chunk-local cell (x, y).
    void apply_material_change(int32_t chunk_x, int32_t chunk_y, uint64_t x, uint64_t y,
                               const MaterialChange& change, uint64_t multiplier) {
        (void)chunk_x, (void)chunk_y, (void)x, (void)y, (void)change, (void)multiplier;
    }
};

}  // namespace duskmire
