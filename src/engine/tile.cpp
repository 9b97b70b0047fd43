/*
 * Keeps a tile's picture frame in step with its kind and shape, and turns tiles and their parts
 * into text. The frame is looked up in a per-kind style table when the type is set. For text, each
 * enum byte indexes a name table, the type's kind decides which table reads the payload, and the
 * tile's text joins type, style and mask. The stream operators forward to these conversions.
 */
#include "engine/tile.h"

#include <array>
#include <string_view>

namespace duskmire {
namespace {

template <size_t N>
std::string name_or_value(const std::array<std::string_view, N>& names, uint8_t value) {
    // Payload bytes come straight from memory; an unknown value prints as its number.
    return value < N ? std::string(names[value]) : std::to_string(value);
}

// Entry i names enum value i, so the order must follow BlockShape. An entry left out at the end
// would still compile and print as an empty name.
constexpr std::array<std::string_view, BLOCK_SHAPE_COUNT> kBlockShapeNames = {
    "Middle",         "Top",           "Bottom",           "Left",
    "Right",          "TopLeft",       "TopRight",         "BottomRight",
    "BottomLeft",     "CornerTopLeft", "CornerTopRight",   "CornerBottomLeft",
    "CornerBottomRight", "Alone",      "TopBottom",        "LeftRight",
    "EndLeft",        "EndRight",      "EndTop",           "EndBottom",
};

// Numbering parts from the block shapes at 11: here 11 is CornerTopBoth, there CornerBottomLeft.
constexpr std::array<std::string_view, GRASS_SHAPE_COUNT> kGrassShapeNames = {
    "Middle",           "Top",               "Bottom",         "Left",
    "Right",            "TopLeft",           "TopRight",       "BottomRight",
    "BottomLeft",       "CornerTopLeft",     "CornerTopRight", "CornerTopBoth",
    "CornerBottomLeft", "CornerBottomRight", "CornerBottomBoth", "Alone",
    "TopBottom",        "LeftRight",         "EndLeft",        "EndRight",
    "EndTop",           "EndBottom",
};

constexpr std::array<std::string_view, TORCH_ATTACHMENT_COUNT> kTorchAttachmentNames = {
    "Alone", "AttachedLeft", "AttachedRight"};

constexpr std::array<std::string_view, 6> kTileKindNames = {"Empty", "Dirt",  "Grass",
                                                            "Wood",  "Stone", "Torch"};

}  // namespace

// The same shape byte can give different frames: Top (1) sets style 3 on dirt but 0 on grass.
void Tile::set_type(TileKind kind, uint8_t shape) {
    tile_type = {kind, shape};
    switch (kind) {
        case TileKind::Grass:
            // A shape past the table keeps the previous style, although the shape byte is already
            // stored.
            if (shape < GRASS_STYLES.size()) style = GRASS_STYLES[shape];
            break;
        case TileKind::Torch:
            // Attachment values serve as frame numbers directly, without a table or range check.
            // Reshaping skips torches, so one placed by set_tile stays at shape 0 and style 0.
            style = shape;
            break;
        case TileKind::Dirt:
        case TileKind::Wood:
        case TileKind::Stone:
            if (shape < BLOCK_STYLES.size()) style = BLOCK_STYLES[shape];
            break;
        case TileKind::Empty:
            break;
    }
}

std::string to_string(BlockShape shape) {
    return name_or_value(kBlockShapeNames, static_cast<uint8_t>(shape));
}
std::string to_string(GrassShape shape) {
    return name_or_value(kGrassShapeNames, static_cast<uint8_t>(shape));
}
std::string to_string(TorchAttachment attachment) {
    return name_or_value(kTorchAttachmentNames, static_cast<uint8_t>(attachment));
}
std::string to_string(TileKind kind) {
    return name_or_value(kTileKindNames, static_cast<uint8_t>(kind));
}

std::string to_string(const TileType& type) {
    const std::string kind = to_string(type.kind);
    switch (type.kind) {
        case TileKind::Empty:
            return kind;
        case TileKind::Grass:
            return kind + "(" + to_string(type.grass_shape()) + ")";
        case TileKind::Torch:
            return kind + "(" + to_string(type.torch_attachment()) + ")";
        case TileKind::Dirt:
        case TileKind::Wood:
        case TileKind::Stone:
            return kind + "(" + to_string(type.block_shape()) + ")";
    }
    // Reached only when the kind byte is outside the enum; the text is then just its number,
    // without the payload.
    return kind;
}

std::string to_string(const TileMask& mask) {
    // The count means nothing without a mask, so it is dropped here, as equality also ignores it.
    if (mask.tag == TileMaskTag::No) return "No";
    return "Amount(" + std::to_string(mask.count) + ")";
}

// A default tile prints as "Tile { tile_type: Empty, style: 0, masked: No }". std::to_string is
// needed for the style, since streaming a uint8_t would print a character.
std::string to_string(const Tile& tile) {
    return "Tile { tile_type: " + to_string(tile.tile_type) +
           ", style: " + std::to_string(tile.style) + ", masked: " + to_string(tile.masked) +
           " }";
}

std::ostream& operator<<(std::ostream& out, BlockShape shape) { return out << to_string(shape); }
std::ostream& operator<<(std::ostream& out, GrassShape shape) { return out << to_string(shape); }
std::ostream& operator<<(std::ostream& out, TorchAttachment attachment) {
    return out << to_string(attachment);
}
std::ostream& operator<<(std::ostream& out, TileKind kind) { return out << to_string(kind); }
std::ostream& operator<<(std::ostream& out, const TileType& type) {
    return out << to_string(type);
}
std::ostream& operator<<(std::ostream& out, const TileMask& mask) {
    return out << to_string(mask);
}
std::ostream& operator<<(std::ostream& out, const Tile& tile) { return out << to_string(tile); }

}  // namespace duskmire
