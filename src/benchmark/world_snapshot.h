#pragma once

#include <cstdint>
#include <vector>

#include "engine/chunk_map.h"
#include "engine/fullness_map.h"
#include "engine/material_chunks/material_chunk.h"
#include "engine/tile_chunk.h"
#include "engine/world.h"
#include "platform/shared.h"

namespace duskmire {

class Client;

struct SavedTileChunk {
    int32_t chunk_x = 0;
    int32_t chunk_y = 0;
    TileChunk chunk;
};

struct SavedMaterialChunk {
    int32_t chunk_x = 0;
    int32_t chunk_y = 0;
    MaterialChunk chunk;
};

// Copies of the start chunks' tiles and materials, x outer and y inner from -1 to 3.
struct StartChunks {
    std::vector<SavedTileChunk> tiles;
    std::vector<SavedMaterialChunk> materials;
};

// Copies every start chunk's tile chunk and material chunk; a missing one is fatal.
StartChunks snapshot_start_chunks(const World& world);

// Puts copies of the saved tile and material chunks in place of the world's, then gives every
// tile chunk a fresh zeroed fullness grid. Walls, the player and the timers are left as they
// are. A saved chunk or a grid missing from the world is fatal.
void restore_world(World& world, const Shared<FullnessMap>& fullness,
                   uint64_t light_multiplier, const StartChunks& saved);
void restore_world(Client& client, const StartChunks& saved);

}  // namespace duskmire
