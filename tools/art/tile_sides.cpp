#include "art/tile_sides.h"

#include <array>
#include <cstdint>

#include "engine/tile_shape.h"

namespace duskmire::art {

namespace {

// Block shapes in their numbering: the name lists the open sides.
constexpr std::array<TileSides, BLOCK_SHAPE_COUNT> block_shapes = {{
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

// Grass shapes: each block shape under its grass name, plus the two grass-only corners.
constexpr std::array<TileSides, GRASS_SHAPE_COUNT> make_grass_shapes() {
    std::array<TileSides, GRASS_SHAPE_COUNT> shapes{};
    for (std::size_t shape = 0; shape < BLOCK_SHAPE_COUNT; ++shape) {
        shapes[static_cast<std::size_t>(to_grass_shape(static_cast<BlockShape>(shape)))] =
            block_shapes[shape];
    }
    shapes[static_cast<std::size_t>(GrassShape::CornerTopBoth)] = {.notch_top_left = true,
                                                                  .notch_top_right = true};
    shapes[static_cast<std::size_t>(GrassShape::CornerBottomBoth)] = {
        .notch_bottom_left = true, .notch_bottom_right = true};
    return shapes;
}
constexpr std::array<TileSides, GRASS_SHAPE_COUNT> grass_shapes = make_grass_shapes();

// Frames follow the style the world gives each shape.
template <std::size_t N>
TileSides sides_of_frame(const std::array<TileSides, N>& shapes,
                         const std::array<uint8_t, N>& styles, int frame) {
    for (std::size_t shape = 0; shape < N; ++shape) {
        if (styles[shape] == frame) {
            return shapes[shape];
        }
    }
    return {};
}

}  // namespace

TileSides block_frame_sides(int frame) { return sides_of_frame(block_shapes, BLOCK_STYLES, frame); }

TileSides grass_frame_sides(int frame) { return sides_of_frame(grass_shapes, GRASS_STYLES, frame); }

}  // namespace duskmire::art
