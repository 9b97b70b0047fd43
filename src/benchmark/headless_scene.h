#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "benchmark/scenarios.h"
#include "engine/fullness_map.h"
#include "engine/hooks.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"
#include "engine/world.h"
#include "platform/shared.h"

namespace duskmire {

// One benchmark scene run by the engine alone, without a window: the benchmark's start chunks
// (tiles and walls generated from its seed, empty material chunks, zeroed fullness grids kept
// current by the client's cell-change listener), the scene written into them, and ticks that
// hand `World::step` the tick's fullness view as the game's main loop does. The engine bench
// times it and the scene checksum tests pin its results.
//
// Main thread only; each step runs its region tasks on the thread pool, or on the task arena
// the caller steps it in.

// The benchmark's generated start tiles and walls, kept to build a fresh world for every run.
struct StartArea {
    std::vector<TileChunk> tiles;
    std::vector<WallChunk> walls;
};

StartArea generate_start_area();

class HeadlessScene {
public:
    HeadlessScene(const StartArea& area, const Scenario& scenario);

    // One tick: the fullness view is built and handed to `World::step`.
    void step();

    const World& world() const { return *world_; }
    // The fullness grids the ticks keep current, as the renderer's light reads them.
    const Shared<FullnessMap>& fullness() const { return fullness_; }

    // Fingerprints of the world's state over the start chunks, in chunk order (x outer, y
    // inner): every cell word, every light cell of the fullness grids, every tile.
    uint64_t cells_checksum() const;
    uint64_t fullness_checksum() const;
    uint64_t tiles_checksum() const;

private:
    Shared<Hooks> hooks_ = Shared<Hooks>::make();
    std::unique_ptr<World> world_;
    Shared<FullnessMap> fullness_ = Shared<FullnessMap>::make();
    uint64_t light_multiplier_ = 1;
};

}  // namespace duskmire
