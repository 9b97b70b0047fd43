#pragma once

#include "engine/chunk_map.h"
#include "engine/material_chunks/material_chunk_view.h"
#include "engine/world_callbacks.h"

namespace duskmire {

// The material step's views of every chunk, keyed like the material chunk map, together with
// the step's callback table. Built at the start of each step and shared read-only by all
// region tasks; the cells behind the views are written through them.
struct MaterialViewMap {
    ChunkMap<MaterialChunkView> views{material_chunk_key};
    const StepCallbacks* table = nullptr;
};

}  // namespace duskmire
