#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace duskmire {

// Shape of a dirt, wood or stone block: the name lists the block's open sides
// (`Top` is open above only, `EndLeft` on every side but the right, `Alone` on all four).
enum class BlockShape : uint8_t {
    Middle = 0,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomRight,
    BottomLeft,
    CornerTopLeft,
    CornerTopRight,
    CornerBottomLeft,
    CornerBottomRight,
    Alone,
    TopBottom,
    LeftRight,
    EndLeft,
    EndRight,
    EndTop,
    EndBottom,
};
inline constexpr size_t BLOCK_SHAPE_COUNT = 20;

// The block shapes plus the two grass corners that open both upper (or lower) corners.
enum class GrassShape : uint8_t {
    Middle = 0,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomRight,
    BottomLeft,
    CornerTopLeft,
    CornerTopRight,
    CornerTopBoth,
    CornerBottomLeft,
    CornerBottomRight,
    CornerBottomBoth,
    Alone,
    TopBottom,
    LeftRight,
    EndLeft,
    EndRight,
    EndTop,
    EndBottom,
};
inline constexpr size_t GRASS_SHAPE_COUNT = 22;

enum class TorchAttachment : uint8_t {
    Alone = 0,
    AttachedLeft,
    AttachedRight,
};
inline constexpr size_t TORCH_ATTACHMENT_COUNT = 3;

// Picture frame of each block shape. The frame order of the pictures differs from the shape
// order for Top/Left, Bottom/Right and BottomRight/BottomLeft.
inline constexpr std::array<uint8_t, BLOCK_SHAPE_COUNT> BLOCK_STYLES = {
    0, 3, 4, 1, 2, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

// Picture frame of each grass shape; the full grass block uses frame 14.
inline constexpr std::array<uint8_t, GRASS_SHAPE_COUNT> GRASS_STYLES = {
    14, 0, 1, 2, 3, 5, 4, 7, 6, 9, 8, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21};

// The grass shape with the same name as a block shape.
constexpr GrassShape to_grass_shape(BlockShape shape) {
    constexpr std::array<GrassShape, BLOCK_SHAPE_COUNT> kByName = {
        GrassShape::Middle,           GrassShape::Top,
        GrassShape::Bottom,           GrassShape::Left,
        GrassShape::Right,            GrassShape::TopLeft,
        GrassShape::TopRight,         GrassShape::BottomRight,
        GrassShape::BottomLeft,       GrassShape::CornerTopLeft,
        GrassShape::CornerTopRight,   GrassShape::CornerBottomLeft,
        GrassShape::CornerBottomRight, GrassShape::Alone,
        GrassShape::TopBottom,        GrassShape::LeftRight,
        GrassShape::EndLeft,          GrassShape::EndRight,
        GrassShape::EndTop,           GrassShape::EndBottom,
    };
    return kByName[static_cast<size_t>(shape)];
}

// Which of the four sides join a like block; chooses the shape whose name lists the open sides.
struct Connections {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
};

constexpr BlockShape shape_for(Connections c) {
    // Indexed by left, right, up, down as the bits 3 to 0.
    constexpr std::array<BlockShape, 16> kShapes = {
        BlockShape::Alone,     BlockShape::EndTop,     BlockShape::EndBottom,   BlockShape::LeftRight,
        BlockShape::EndLeft,   BlockShape::TopLeft,    BlockShape::BottomLeft,  BlockShape::Left,
        BlockShape::EndRight,  BlockShape::TopRight,   BlockShape::BottomRight, BlockShape::Right,
        BlockShape::TopBottom, BlockShape::Top,        BlockShape::Bottom,      BlockShape::Middle,
    };
    const unsigned index = (c.left ? 8u : 0u) | (c.right ? 4u : 0u) | (c.up ? 2u : 0u) |
                           (c.down ? 1u : 0u);
    return kShapes[index];
}

std::string to_string(BlockShape shape);
std::string to_string(GrassShape shape);
std::string to_string(TorchAttachment attachment);

std::ostream& operator<<(std::ostream& out, BlockShape shape);
std::ostream& operator<<(std::ostream& out, GrassShape shape);
std::ostream& operator<<(std::ostream& out, TorchAttachment attachment);

}  // namespace duskmire
