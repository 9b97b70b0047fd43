#pragma once

// The tile rules shared by the tile map and the step's unchecked tile view. Internal to the
// engine's tile sources: `Tiles` is `TileMap` or `const UnsafeTiles`, whose `get_tile_mut`
// and `get_tile_kind` overloads are found at instantiation; both hand out chunks with an
// `origin` and a `tile_at(index)` that gives none past the end.

#include <cstdint>
#include <optional>

#include "engine/positions.h"
#include "engine/tile.h"
#include "engine/tile_shape.h"
#include "engine/units.h"

namespace duskmire::tile_shaping {

inline constexpr uint8_t kind_byte(TileKind kind) { return static_cast<uint8_t>(kind); }

// A neighbour joins a block of kind `kind` when it is a tile of the same kind; dirt and grass
// also join each other.
constexpr bool connects(TileKind kind, uint8_t neighbour) {
    if (neighbour == kind_byte(kind)) return true;
    return (kind == TileKind::Dirt && neighbour == kind_byte(TileKind::Grass)) ||
           (kind == TileKind::Grass && neighbour == kind_byte(TileKind::Dirt));
}

// The grass corner cases, for a grass block whose four neighbours all exist: grass above and
// dirt below make a corner, chosen by the sides and the upper diagonals.
template <class Tiles>
std::optional<GrassShape> grass_corner(Tiles& tiles, WorldTilePosition p, uint8_t left,
                                       uint8_t up, uint8_t right, uint8_t down) {
    constexpr uint8_t kGrass = kind_byte(TileKind::Grass);
    constexpr uint8_t kDirt = kind_byte(TileKind::Dirt);
    if (up != kGrass || down != kDirt) return std::nullopt;
    if (left == kDirt && right == kGrass) return GrassShape::CornerTopRight;
    if (left == kGrass && right == kGrass) {
        // A missing diagonal reads as empty, which is just as much not grass.
        if (get_tile_kind(tiles, {p.x - 1, p.y - 1}) == kGrass) return GrassShape::CornerTopRight;
        if (get_tile_kind(tiles, {p.x + 1, p.y - 1}) == kGrass) return GrassShape::CornerTopLeft;
        return GrassShape::CornerTopBoth;
    }
    if (left == kGrass && right == kDirt) return GrassShape::CornerTopLeft;
    return std::nullopt;
}

template <class Tiles>
void update_tile_shape(Tiles& tiles, WorldTilePosition p) {
    auto* tile = get_tile_mut(tiles, p);
    if (tile == nullptr) return;
    const TileKind kind = tile->kind();
    if (!is_solid(kind)) return;

    const uint8_t left = get_tile_kind(tiles, {p.x - 1, p.y});
    const uint8_t up = get_tile_kind(tiles, {p.x, p.y - 1});
    const uint8_t right = get_tile_kind(tiles, {p.x + 1, p.y});
    const uint8_t down = get_tile_kind(tiles, {p.x, p.y + 1});

    if (kind == TileKind::Grass && left != NO_TILE_KIND && up != NO_TILE_KIND &&
        right != NO_TILE_KIND && down != NO_TILE_KIND) {
        if (const auto corner = grass_corner(tiles, p, left, up, right, down)) {
            tile->set_type(kind, static_cast<uint8_t>(*corner));
            return;
        }
    }

    const BlockShape shape = shape_for({.left = connects(kind, left),
                                        .right = connects(kind, right),
                                        .up = connects(kind, up),
                                        .down = connects(kind, down)});
    const uint8_t payload = kind == TileKind::Grass
                                ? static_cast<uint8_t>(to_grass_shape(shape))
                                : static_cast<uint8_t>(shape);
    tile->set_type(kind, payload);
}

template <class Tiles>
bool set_tile(Tiles& tiles, TileKind kind, WorldTilePosition p) {
    auto* chunk = tiles.get_at(p.x, p.y);
    if (chunk == nullptr) return false;
    const int64_t dx = p.x - chunk->origin.x;
    const int64_t dy = p.y - chunk->origin.y;
    if (dx < 0 || dy < 0) return false;
    // A negative offset cannot come from the chunk found by the key; it counts as no tile.
    auto* tile = chunk->tile_at(static_cast<uint64_t>(dx) +
                                static_cast<uint64_t>(dy) * TILE_CHUNK_SIZE);
    if (tile == nullptr || tile->kind() == kind) return false;

    tile->set_type(kind, 0);
    tile->masked = TileMask::no();
    update_tile_shape(tiles, p);
    update_tile_shape(tiles, {p.x - 1, p.y});
    update_tile_shape(tiles, {p.x + 1, p.y});
    update_tile_shape(tiles, {p.x, p.y - 1});
    update_tile_shape(tiles, {p.x, p.y + 1});
    return true;
}

}  // namespace duskmire::tile_shaping
