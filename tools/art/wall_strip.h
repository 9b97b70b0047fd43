#pragma once

#include "art/image.h"
#include "art/tile_sides.h"
#include "art/wall_corner.h"

namespace duskmire::art {

// The dirt wall picture: 20 frames of 32 x 32, one per style like the block strips. A wall's
// frame is drawn over 64 x 64 pixels centred on its tile, so the tile is the frame's middle
// 16 x 16 and 8 pixels hang over each side; the quarters of the frame are the wall's parts of
// the 16 x 16 pixels around its four corners (`WallCorner`), which the three other walls
// around a corner cover too.
//
// A wall knows its four sides, not its diagonal neighbours, and the layer draws the walls row
// by row, later ones over earlier ones. So each frame draws around a corner only what comes out
// right whatever the diagonal holds: what needs the diagonal is drawn by a wall that knows it,
// or drawn as if the diagonal were empty and covered again by a later wall that knows better.
// Put together, the frames give exactly the `WallCorner` pictures of every arrangement of walls
// but two walls touching at a corner alone, where an outer corner's rounding runs into the
// other wall.
inline constexpr int wall_frame_size = 32;

// A frame's part of the pixels around one of its wall's corners: the wall sits in quadrant
// `wall` there, and the tiles beside it and above or below it hold walls or not.
Image wall_corner_part(Quadrant wall, bool wall_beside, bool wall_above_below);

Image dirt_wall_frame(const TileSides& sides);
Image dirt_wall_strip();

// The wall texture and colours the frames are painted with.
Image dirt_wall_surface();

}  // namespace duskmire::art
