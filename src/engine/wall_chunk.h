#pragma once

#include <cstdint>
#include <vector>

#include "engine/chunk_map.h"
#include "engine/positions.h"
#include "engine/units.h"
#include "engine/wall.h"

namespace duskmire {

inline constexpr size_t WALLS_PER_CHUNK = TILE_CHUNK_SIZE * TILE_CHUNK_SIZE;

// 128 by 128 walls stored row by row, all zero when made.
struct WallChunk {
    std::vector<Wall> walls;
    WorldTilePosition origin;  // world tile of local (0, 0)
    ChunkPosition position;

    explicit WallChunk(ChunkPosition chunk_position)
        : walls(WALLS_PER_CHUNK),
          origin{int64_t{chunk_position.x} * TILE_CHUNK_SIZE,
                 int64_t{chunk_position.y} * TILE_CHUNK_SIZE},
          position(chunk_position) {}

    Wall* wall_at(uint64_t index) { return index < walls.size() ? &walls[index] : nullptr; }
    const Wall* wall_at(uint64_t index) const {
        return index < walls.size() ? &walls[index] : nullptr;
    }
};

// The world's walls, keyed by `tile_chunk_key`.
using WallMap = ChunkMap<WallChunk>;

inline WallMap make_wall_map() { return WallMap(tile_chunk_key); }

// The wall at a position, or none when no chunk holds it.
const Wall* get_wall(const WallMap& map, WorldTilePosition position);
Wall* get_wall_mut(WallMap& map, WorldTilePosition position);

// Writes `wall_id` and restyles the wall and its left, right, upper and lower neighbours.
// False when no chunk holds the position or the wall already has that id.
bool set_wall(WallMap& map, uint8_t wall_id, WorldTilePosition position);

// Recomputes a wall's style from which neighbours are dirt walls; a missing wall is left alone.
void update_wall_shape(WallMap& map, WorldTilePosition position);

}  // namespace duskmire
