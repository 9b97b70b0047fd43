#pragma once

namespace duskmire::art {

// Which sides of a block picture face open space. A side is open when the neighbour there does
// not connect; a notch marks an inner corner (all four sides connected, the diagonal open).
struct TileSides {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
    bool notch_top_left = false;
    bool notch_top_right = false;
    bool notch_bottom_left = false;
    bool notch_bottom_right = false;
};

// The block and wall strips hold 20 frames, the grass strip 22. A frame index is the `style` the
// world stores for a shape, so frame f shows the shape whose style is f.
inline constexpr int block_frame_count = 20;
inline constexpr int grass_frame_count = 22;

TileSides block_frame_sides(int frame);
TileSides grass_frame_sides(int frame);

}  // namespace duskmire::art
