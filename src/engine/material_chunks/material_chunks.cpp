/*
 * Seeds the world's generator and takes over the given callbacks by move.
 */
#include "engine/material_chunks/material_chunks.h"

#include <utility>

namespace duskmire {

MaterialChunks::MaterialChunks(WorldCallbacks callbacks, uint64_t seed)
    : rng(seed), callbacks(std::move(callbacks)) {}

}  // namespace duskmire
