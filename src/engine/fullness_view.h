#pragma once

#include <cstdint>

#include "engine/chunk_map.h"
#include "engine/fullness_grid_view.h"
#include "engine/light_position.h"
#include "engine/material.h"

namespace duskmire {

// The fullness grids as one engine step writes them: a view of every grid of the fullness map,
// under the same chunk keys, made afresh for each tick. It holds no cells of its own and is
// valid only while the map stays borrowed for writing and keeps its shape, which the client
// ensures from building the view until the step has returned.
//
// The step's pool tasks call `apply_material_change` concurrently, without locks: the lookup
// only reads the view, and the step keeps concurrent tasks off each other's light cells.
struct FullnessView {
    ChunkMap<FullnessGridView> grids{tile_chunk_key};
    uint64_t light_multiplier = 1;  // light cells per tile edge, set by whoever built the view

    // Applies one material cell's change at chunk (chunk_x, chunk_y), chunk-local cell (x, y),
    // to the light cell over it. A chunk without a grid is ignored.
    void apply_material_change(int32_t chunk_x, int32_t chunk_y, uint64_t x, uint64_t y,
                               const MaterialChange& change, uint64_t multiplier) const {
        if (grids.empty()) return;
        const FullnessGridView* grid = grids.get(ChunkPosition{chunk_x, chunk_y});
        if (grid == nullptr) return;
        const LightCellPosition light = light_cell_position(x, y, multiplier);
        grid->apply_material_change(light.x, light.y, change);
    }
};

}  // namespace duskmire
