/*
 * Looks up single walls in the chunk map and keeps their picture style in step with their
 * neighbours. A lookup goes from world tile to chunk to local index and gives null where the map
 * has no chunk. A changed id restyles the wall and its four neighbours, across chunk borders too;
 * styling reads ids but never styles, so one pass settles it.
 */
#include "engine/wall_chunk.h"

#include "engine/tile_shape.h"

namespace duskmire {
namespace {

template <class Walls>
auto* find_wall(Walls& map, WorldTilePosition position) {
    auto* chunk = map.get_at(position.x, position.y);
    using WallPtr = decltype(chunk->wall_at(0));
    // The null is typed so that both returns deduce the same pointer type, const or not.
    if (chunk == nullptr) return WallPtr{nullptr};
    return chunk->wall_at(position.to_chunk_tile_position(chunk->origin).index());
}

// Only dirt walls join; a missing wall does not.
bool joins(const WallMap& map, WorldTilePosition position) {
    const Wall* wall = find_wall(map, position);
    return wall != nullptr && wall->wall_id == DIRT_WALL;
}

}  // namespace

const Wall* get_wall(const WallMap& map, WorldTilePosition position) {
    return find_wall(map, position);
}

Wall* get_wall_mut(WallMap& map, WorldTilePosition position) {
    return find_wall(map, position);
}

bool set_wall(WallMap& map, uint8_t wall_id, WorldTilePosition p) {
    Wall* wall = find_wall(map, p);
    if (wall == nullptr || wall->wall_id == wall_id) return false;
    wall->wall_id = wall_id;
    // The new id must be stored before this, since restyling reads it through `joins`. An erased
    // wall is skipped here, but its neighbours still change.
    update_wall_shape(map, p);
    update_wall_shape(map, {p.x - 1, p.y});
    update_wall_shape(map, {p.x + 1, p.y});
    update_wall_shape(map, {p.x, p.y - 1});
    update_wall_shape(map, {p.x, p.y + 1});
    return true;
}

void update_wall_shape(WallMap& map, WorldTilePosition p) {
    Wall* wall = find_wall(map, p);
    if (wall == nullptr || wall->wall_id == NO_WALL) return;
    const BlockShape shape = shape_for({.left = joins(map, {p.x - 1, p.y}),
                                        .right = joins(map, {p.x + 1, p.y}),
                                        .up = joins(map, {p.x, p.y - 1}),
                                        .down = joins(map, {p.x, p.y + 1})});
    wall->style = BLOCK_STYLES[static_cast<size_t>(shape)];
}

}  // namespace duskmire
