#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/chunk_map.h"
#include "engine/positions.h"
#include "engine/tile.h"
#include "engine/units.h"

namespace duskmire {

inline constexpr size_t TILES_PER_CHUNK = TILE_CHUNK_SIZE * TILE_CHUNK_SIZE;

// 128 by 128 tiles stored row by row; a new chunk is all empty, unmasked, style 0.
struct TileChunk {
    std::vector<Tile> tiles;
    WorldTilePosition origin;  // world tile of local (0, 0)
    ChunkPosition position;

    explicit TileChunk(ChunkPosition chunk_position)
        : tiles(TILES_PER_CHUNK),
          origin{int64_t{chunk_position.x} * TILE_CHUNK_SIZE,
                 int64_t{chunk_position.y} * TILE_CHUNK_SIZE},
          position(chunk_position) {}

    // The record at a local index, or none past the end.
    Tile* tile_at(uint64_t index) { return index < tiles.size() ? &tiles[index] : nullptr; }
    const Tile* tile_at(uint64_t index) const {
        return index < tiles.size() ? &tiles[index] : nullptr;
    }
};

// The world's blocks, keyed by `tile_chunk_key`.
using TileMap = ChunkMap<TileChunk>;

inline TileMap make_tile_map() { return TileMap(tile_chunk_key); }

// The tile at a position, or none when no chunk holds it.
inline const Tile* get_tile(const TileMap& map, WorldTilePosition position) {
    const TileChunk* chunk = map.get_at(position.x, position.y);
    if (chunk == nullptr) return nullptr;
    return chunk->tile_at(position.to_chunk_tile_position(chunk->origin).index());
}
inline Tile* get_tile_mut(TileMap& map, WorldTilePosition position) {
    return const_cast<Tile*>(get_tile(std::as_const(map), position));
}

// Kind byte of the tile at a position, `NO_TILE_KIND` when no chunk holds it.
inline uint8_t get_tile_kind(const TileMap& map, WorldTilePosition position) {
    const Tile* tile = get_tile(map, position);
    return tile == nullptr ? NO_TILE_KIND : static_cast<uint8_t>(tile->kind());
}

// Puts a block of `kind` (shape 0, unmasked) at the position and reshapes it and its left,
// right, upper and lower neighbours. False when there is no tile or it already has the kind.
bool set_tile(TileMap& map, TileKind kind, WorldTilePosition position);

// Recomputes the shape and style of a dirt, grass, wood or stone block from its neighbours.
void update_tile_shape(TileMap& map, WorldTilePosition position);

}  // namespace duskmire
