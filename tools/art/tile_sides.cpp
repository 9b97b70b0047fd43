#include "art/tile_sides.h"

#include <array>

namespace duskmire::art {

namespace {

// Block shapes in their numbering: the name lists the open sides.
constexpr std::array<TileSides, 20> block_shapes = {{
    {},                                     // Middle
    {.top = true},                          // Top
    {.bottom = true},                       // Bottom
    {.left = true},                         // Left
    {.right = true},                        // Right
    {.left = true, .top = true},            // TopLeft
    {.right = true, .top = true},           // TopRight
    {.right = true, .bottom = true},        // BottomRight
    {.left = true, .bottom = true},         // BottomLeft
    {.notch_top_left = true},               // CornerTopLeft
    {.notch_top_right = true},              // CornerTopRight
    {.notch_bottom_left = true},            // CornerBottomLeft
    {.notch_bottom_right = true},           // CornerBottomRight
    {.left = true, .right = true, .top = true, .bottom = true},  // Alone
    {.top = true, .bottom = true},          // TopBottom
    {.left = true, .right = true},          // LeftRight
    {.left = true, .top = true, .bottom = true},   // EndLeft
    {.right = true, .top = true, .bottom = true},  // EndRight
    {.left = true, .right = true, .top = true},    // EndTop
    {.left = true, .right = true, .bottom = true}, // EndBottom
}};

// Grass shapes: the block shapes with CornerTopBoth after CornerTopRight and CornerBottomBoth
// after CornerBottomRight.
constexpr std::array<TileSides, 22> grass_shapes = {{
    {},                                     // Middle
    {.top = true},                          // Top
    {.bottom = true},                       // Bottom
    {.left = true},                         // Left
    {.right = true},                        // Right
    {.left = true, .top = true},            // TopLeft
    {.right = true, .top = true},           // TopRight
    {.right = true, .bottom = true},        // BottomRight
    {.left = true, .bottom = true},         // BottomLeft
    {.notch_top_left = true},               // CornerTopLeft
    {.notch_top_right = true},              // CornerTopRight
    {.notch_top_left = true, .notch_top_right = true},          // CornerTopBoth
    {.notch_bottom_left = true},            // CornerBottomLeft
    {.notch_bottom_right = true},           // CornerBottomRight
    {.notch_bottom_left = true, .notch_bottom_right = true},    // CornerBottomBoth
    {.left = true, .right = true, .top = true, .bottom = true}, // Alone
    {.top = true, .bottom = true},          // TopBottom
    {.left = true, .right = true},          // LeftRight
    {.left = true, .top = true, .bottom = true},   // EndLeft
    {.right = true, .top = true, .bottom = true},  // EndRight
    {.left = true, .right = true, .top = true},    // EndTop
    {.left = true, .right = true, .bottom = true}, // EndBottom
}};

// The style the world gives each shape (by shape number); the frames follow these tables.
constexpr std::array<int, 20> block_styles = {0,  3,  4,  1,  2,  5,  6,  8,  7,  9,
                                              10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr std::array<int, 22> grass_styles = {14, 0,  1,  2,  3,  5,  4,  7,  6,  9,  8,
                                              10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21};

template <std::size_t N>
TileSides sides_of_frame(const std::array<TileSides, N>& shapes, const std::array<int, N>& styles,
                         int frame) {
    for (std::size_t shape = 0; shape < N; ++shape) {
        if (styles[shape] == frame) {
            return shapes[shape];
        }
    }
    return {};
}

}  // namespace

TileSides block_frame_sides(int frame) { return sides_of_frame(block_shapes, block_styles, frame); }

TileSides grass_frame_sides(int frame) { return sides_of_frame(grass_shapes, grass_styles, frame); }

}  // namespace duskmire::art
