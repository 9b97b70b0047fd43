#pragma once

#include "art/image.h"

namespace duskmire::art {

// The dirt wall picture: 20 frames of 32 x 32, one per style like the block strips. A wall's
// frame is drawn over 64 x 64 pixels centred on its tile, so the tile is the frame's middle
// 16 x 16 and 8 pixels hang over each side: connected sides run on to the frame border and
// overlap the neighbour seamlessly; open sides end in a ragged edge just inside it.
inline constexpr int wall_frame_size = 32;

Image dirt_wall_strip();

}  // namespace duskmire::art
