#pragma once

#include <cstddef>
#include <cstdint>

namespace duskmire {

// One view position of the wall layer, drawn as a point that the geometry stage turns into a
// 64 by 64 pixel quad centred on its tile. All zero draws nothing.
struct WallVertex {
    uint32_t wall_id = 0;  // 0 no wall, 1 dirt wall
    uint32_t style = 0;    // frame of the wall picture's strip
    friend bool operator==(const WallVertex&, const WallVertex&) = default;
};
static_assert(sizeof(WallVertex) == 8);
static_assert(offsetof(WallVertex, wall_id) == 0 && offsetof(WallVertex, style) == 4);

// The dirt wall's picture: a horizontal strip of `WALL_FRAMES` frames of equal width.
inline constexpr const char* WALL_TEXTURE_PATH = "sprites/dirt-wall-1.png";
inline constexpr float WALL_FRAMES = 20.0f;

// How far a wall's quad overhangs its 32 by 32 pixel tile on every side, in pixels.
inline constexpr float WALL_OVERHANG_PIXELS = 16.0f;

}  // namespace duskmire
