#pragma once

#include <cstdint>

#include "engine/chunk_map.h"
#include "engine/positions.h"
#include "engine/tile.h"
#include "engine/tile_chunk.h"
#include "engine/unsafe_slice.h"

namespace duskmire {

// Unchecked view of one tile chunk for the material step's pool workers.
struct TileChunkView {
    UnsafeSlice<Tile> tiles;
    size_t tile_count = 0;
    WorldTilePosition origin;
    ChunkPosition position;

    // The record at a local index, or none past the end. Writable through a shared view.
    // `tile_count` is the length of `tiles`, so its one check covers both.
    Tile* tile_at(uint64_t index) const {
        return index < tile_count ? tiles.data() + index : nullptr;
    }

    // The tile over cell (x, y) of the material chunk at the same chunk position: a chunk's
    // cells and its tiles cover the same square, so the tile is an index away. The caller has
    // checked that the view holds all of its chunk's tiles.
    const Tile& tile_of_own_cell(uint64_t x, uint64_t y) const {
        static_assert(TILE_CHUNK_SIZE * CELLS_PER_TILE == MATERIAL_CHUNK_SIZE);
        return tiles.data()[x / CELLS_PER_TILE + y / CELLS_PER_TILE * TILE_CHUNK_SIZE];
    }
};

// The step's unchecked tile view: one `TileChunkView` per tile chunk, keyed by
// `tile_chunk_key`. Workers share it by const reference and write tiles through the views;
// the map itself is never changed while they run.
using UnsafeTiles = ChunkMap<TileChunkView>;

// Views over every chunk of the tile map. Valid while the map stays borrowed and keeps its
// chunk set.
UnsafeTiles make_unsafe_tiles(TileMap& map);

// The unchecked twins of the tile operations: same rules, reading and writing through views.
// The lookups sit under every cell write of the step, so they stay inline.
inline Tile* get_tile_mut(const UnsafeTiles& tiles, WorldTilePosition position) {
    // The views are keyed by tile chunk (see make_unsafe_tiles): the key is computed here,
    // inline, rather than through the map's key function pointer.
    const TileChunkView* chunk = tiles.get_key(tile_chunk_key(position.x, position.y));
    if (chunk == nullptr) return nullptr;
    return chunk->tile_at(position.to_chunk_tile_position(chunk->origin).index());
}
inline const Tile* get_tile(const UnsafeTiles& tiles, WorldTilePosition position) {
    return get_tile_mut(tiles, position);
}
inline uint8_t get_tile_kind(const UnsafeTiles& tiles, WorldTilePosition position) {
    const Tile* tile = get_tile(tiles, position);
    return tile == nullptr ? NO_TILE_KIND : static_cast<uint8_t>(tile->kind());
}
bool set_tile(const UnsafeTiles& tiles, TileKind kind, WorldTilePosition position);
void update_tile_shape(const UnsafeTiles& tiles, WorldTilePosition position);

// Marks the tile fully masked (Amount(64)); true when it already was exactly that, false
// also when there is no tile.
bool set_fully_masked(const UnsafeTiles& tiles, WorldTilePosition position);

}  // namespace duskmire
