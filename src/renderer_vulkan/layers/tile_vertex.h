#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace duskmire {

// One view position of the tile layer, drawn as a point that the geometry stage turns into a
// 32 by 32 pixel quad. All zero draws nothing.
struct TileVertex {
    uint32_t masked = 0;   // 1 while mask materials hold the block's area
    uint32_t tile_id = 0;  // the tile kind: 0 Empty, 1 Dirt, 2 Grass, 3 Wood, 4 Stone, 5 Torch
    uint32_t style = 0;    // frame of the kind's picture strip
    friend bool operator==(const TileVertex&, const TileVertex&) = default;
};
static_assert(sizeof(TileVertex) == 12);
static_assert(offsetof(TileVertex, masked) == 0 && offsetof(TileVertex, tile_id) == 4 &&
              offsetof(TileVertex, style) == 8);

// Picture strip of each tile kind (index = kind); an empty tile has none.
inline constexpr std::array<const char*, 6> TILE_TEXTURE_PATHS = {
    "",
    "sprites/dirt-1.png",
    "sprites/grass-1.png",
    "sprites/wood-1.png",
    "sprites/stone-1.png",
    "sprites/torch-1.png",
};

// Frames in each kind's strip (index = kind): horizontal strips of equal-width frames.
inline constexpr std::array<float, 6> TILE_FRAMES = {0.0f, 20.0f, 22.0f, 20.0f, 20.0f, 3.0f};

// The horizontal texture range of a tile's frame, as the geometry stage computes it: from
// style / frames to that plus 1 / frames. The frame spans the picture's full height.
struct TileFrameRange {
    float u_begin = 0.0f;
    float u_end = 0.0f;
};

// `tile_id` 1 to 5.
inline TileFrameRange tile_frame_range(uint32_t tile_id, uint32_t style) {
    const float frames = TILE_FRAMES[tile_id];
    const float u = static_cast<float>(style) / frames;
    return {u, u + 1.0f / frames};
}

}  // namespace duskmire
