#pragma once

#include <cstdint>
#include <optional>

#include "engine/material.h"
#include "engine/material_chunks/material_chunks.h"
#include "engine/tile_chunk.h"

namespace duskmire {

inline constexpr int PLAYER_WIDTH = 48;
inline constexpr int PLAYER_HEIGHT = 92;
// The box is tested in two halves: rows 0 to 45 and rows 46 to 91.
inline constexpr int PLAYER_UPPER_ROWS = 46;

// What stopped a point: a solid block, or a material that blocks the player.
enum class Collision : uint8_t {
    Tile = 1,
    Material = 2,
};

// Sands, dirts, stone, the two mask materials and smoke block the player; water, methane,
// acid, fire and sparks do not.
constexpr bool blocks_player(MaterialTag tag) {
    switch (tag) {
        case MaterialTag::Sand1:
        case MaterialTag::Sand2:
        case MaterialTag::Sand3:
        case MaterialTag::Dirt1:
        case MaterialTag::Dirt2:
        case MaterialTag::Dirt3:
        case MaterialTag::Stone:
        case MaterialTag::MaskKeep:
        case MaterialTag::FlammableMaskKeep:
        case MaterialTag::Smoke:
            return true;
        default:
            return false;
    }
}

// The collision at the world point (x, y): a solid block (dirt, grass, wood or stone, masked
// or not) in the tile holding it, else a blocking material in the cell holding it. Points in
// missing chunks are free.
std::optional<Collision> point_collision(double x, double y, const TileMap& tiles,
                                         const MaterialChunkMap& materials);

// The first collision among the points (x + c, y + r) of the rows r in [row_begin, row_end),
// each row scanned for c from 0 to 47, in the order rows top to bottom, points left to right:
// the same answer as testing those points one by one with `point_collision`. Each tile and
// each cell the rows cover is looked at once.
std::optional<Collision> first_collision_in_rows(double x, double y, int row_begin, int row_end,
                                                 const TileMap& tiles,
                                                 const MaterialChunkMap& materials);

// The first collision of the whole 48 by 92 box with its top-left corner at (x, y).
std::optional<Collision> any_colliding(double x, double y, const TileMap& world_tiles,
                                       const MaterialChunkMap& materials);

}  // namespace duskmire
