#include "engine/tile_chunk.h"

#include "engine/tile_shape_rules.h"

namespace duskmire {

const Tile* get_tile(const TileMap& map, WorldTilePosition position) {
    return tile_rules::find_tile(map, position);
}

Tile* get_tile_mut(TileMap& map, WorldTilePosition position) {
    return tile_rules::find_tile(map, position);
}

uint8_t get_tile_kind(const TileMap& map, WorldTilePosition position) {
    return tile_rules::kind_at(map, position);
}

bool set_tile(TileMap& map, TileKind kind, WorldTilePosition position) {
    return tile_rules::set_tile(map, kind, position);
}

void update_tile_shape(TileMap& map, WorldTilePosition position) {
    tile_rules::update_tile_shape(map, position);
}

}  // namespace duskmire
