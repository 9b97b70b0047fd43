#pragma once

#include "art/image.h"

namespace duskmire::art {

// The tile pictures: horizontal strips of 16 x 16 frames, one per style (frame f shows the
// shape whose style is f), drawn at twice their size on screen.
inline constexpr int tile_frame_size = 16;

Image dirt_strip();   // 20 frames
Image grass_strip();  // 22 frames
Image wood_strip();   // 20 frames
Image stone_strip();  // 20 frames

}  // namespace duskmire::art
