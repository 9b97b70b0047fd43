/*
 * Instantiates the shared shaping templates for the tile map, so callers need only the plain
 * declarations.
 */
#include "engine/tile_chunk.h"

#include "engine/tile_shape_rules.h"

namespace duskmire {

bool set_tile(TileMap& map, TileKind kind, WorldTilePosition position) {
    return tile_shaping::set_tile(map, kind, position);
}

void update_tile_shape(TileMap& map, WorldTilePosition position) {
    tile_shaping::update_tile_shape(map, position);
}

}  // namespace duskmire
