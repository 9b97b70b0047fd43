#pragma once

#include "engine/chunk_map.h"
#include "engine/fullness_grid.h"
#include "engine/fullness_view.h"

namespace duskmire {

// One fullness grid per generated chunk, keyed like the tile chunks. The client owns it behind
// a shared handle; its listener keeps the grids current for writes outside the step, and each
// step writes through a `view`.
struct FullnessMap : ChunkMap<FullnessGrid> {
    FullnessMap() : ChunkMap<FullnessGrid>(tile_chunk_key) {}

    // A view of every grid for one step, in the map's iteration order; copies no cells. Its
    // `light_multiplier` is left for the caller to set.
    FullnessView view();
};

}  // namespace duskmire
