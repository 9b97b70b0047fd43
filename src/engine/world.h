#pragma once

#include <cstdint>

#include "engine/fullness_view.h"
#include "engine/hooks.h"
#include "engine/material_chunks/material_chunks.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"
#include "platform/perf_timer.h"
#include "platform/shared.h"

namespace duskmire {

// The engine's top object: the blocks and walls behind shared handles (the renderer reads
// them, the controls write them), the material chunks with the outside callbacks, the step's
// phase timers and the tick count. The hooks are not held here: the outside callbacks keep
// their own handles and the step receives one.
struct World {
    Shared<TileMap> tiles;
    Shared<WallMap> walls;
    MaterialChunks materials;
    PerfTimer make_unsafe_tiles_timer{"MakeUnsafeTiles"};
    PerfTimer make_unsafe_hooks_timer{"MakeUnsafeHooks"};
    MaterialStepTimers material_step_timers;  // the six phases of the material step
    uint32_t tick = 0;                        // steps so far, wrapping at 32 bits

    // An empty world (no chunks) whose generator is seeded from `seed`.
    World(Shared<Hooks> hooks, uint64_t seed);

    // A copy would share the tiles and the hooks with the original; worlds only move.
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    World(World&&) = default;
    World& operator=(World&&) = default;

    // Advances the world by one tick: the material step over the unchecked views of the
    // tiles with the tick's fullness view, then the actions queued in the hooks.
    void step(const Shared<Hooks>& hooks, FullnessView fullness);
};

}  // namespace duskmire
