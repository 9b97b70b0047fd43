/*
 * Hands the world's chunk map to the free step function; the world's own `rng` and `callbacks`
 * play no part.
 */
#include "engine/material_chunks/material_chunks.h"
#include "engine/material_chunks/parallel_material_chunk_updater.h"

namespace duskmire {

void MaterialChunks::step(const StepCallbacks& table, uint32_t tick, const UnsafeTiles& tiles,
                          MaterialStepTimers& timers) {
    step_material_chunks(chunks, table, tick, tiles, timers);
}

}  // namespace duskmire
