#pragma once

#include <cstdint>

#include "engine/fullness_map.h"
#include "engine/material.h"
#include "platform/shared.h"

namespace duskmire {

// Keeps the fullness grids current for cell changes made outside the engine step (the editor,
// the benchmark's scenes): registered once in the hooks' `cell_changed_hooks`, it applies each
// reported change to the light cell over the changed cell. Inside the step the tick's
// `FullnessView` does the same.
struct CellChangeListener {
    Shared<FullnessMap> fullness;
    uint64_t light_multiplier = 1;

    // The `cell_changed_hooks` signature; the world cell is not needed. A change in a chunk
    // without a grid is ignored.
    void operator()(int32_t chunk_x, int32_t chunk_y, uint64_t local_x, uint64_t local_y,
                    int64_t world_x, int64_t world_y, MaterialChange change) const;
};

}  // namespace duskmire
