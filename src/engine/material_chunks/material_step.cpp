#include "engine/material_chunks/material_chunks.h"

namespace duskmire {

// The region simulation is not built yet: the step changes no cell and no region.
void MaterialChunks::step(const StepCallbacks& table, uint32_t tick, const UnsafeTiles& tiles,
                          MaterialStepTimers& timers) {
    (void)table, (void)tick, (void)tiles, (void)timers;
}

}  // namespace duskmire
