/*
 * Builds the step's views over the tile map and runs the shared shaping rules through them, so
 * workers change the map's own tiles.
 */
#include "engine/tile_chunk_view.h"

#include "engine/tile_shape_rules.h"

namespace duskmire {

UnsafeTiles make_unsafe_tiles(TileMap& map) {
    UnsafeTiles views(tile_chunk_key);
    for (auto& [key, chunk] : map) {
        // The length is copied once and later bounds every lookup, so a chunk's tile vector must
        // not be resized while its view is in use.
        views.insert(chunk.position, TileChunkView{
                                         .tiles = UnsafeSlice<Tile>(chunk.tiles),
                                         .tile_count = chunk.tiles.size(),
                                         .origin = chunk.origin,
                                         .position = chunk.position,
                                     });
    }
    return views;
}

bool set_tile(const UnsafeTiles& tiles, TileKind kind, WorldTilePosition position) {
    return tile_shaping::set_tile(tiles, kind, position);
}

void update_tile_shape(const UnsafeTiles& tiles, WorldTilePosition position) {
    tile_shaping::update_tile_shape(tiles, position);
}

bool set_fully_masked(const UnsafeTiles& tiles, WorldTilePosition position) {
    Tile* tile = get_tile_mut(tiles, position);
    if (tile == nullptr) return false;
    // Compared before the write, which would otherwise make the answer always true. Amount(10)
    // becomes Amount(64) and returns false.
    const bool already = tile->masked == TileMask::amount(FULL_MASK_COUNT);
    tile->masked = TileMask::amount(FULL_MASK_COUNT);
    return already;
}

}  // namespace duskmire
