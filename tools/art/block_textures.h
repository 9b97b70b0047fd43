#pragma once

#include <cstdint>

#include "art/image.h"

namespace duskmire::art {

// The seamless 16 x 16 surface of each block kind (and of the dirt wall): what a block shows
// where it touches its own kind on every side. Each texture tiles without seams, so a field of
// blocks reads as one mass; the frames add their edges on top.
inline constexpr int texture_size = 16;

Image dirt_texture(uint32_t seed);
Image wood_texture(uint32_t seed);
Image stone_texture(uint32_t seed);
Image dirt_wall_texture(uint32_t seed);

// Reads a texture at any position, wrapping around.
Rgba texel(const Image& texture, int x, int y);

}  // namespace duskmire::art
