/*
 * Checks the tile record: its byte layout, the style that goes with each shape, equality, solidity
 * and the text form. A tile type is a kind plus one raw payload byte, read as a block shape, a
 * grass shape or a torch attachment depending on the kind. set_type stores both and picks the
 * style to match, leaving the mask alone. Many expectations are plain numbers, so renumbering an
 * enum or moving a field makes a test fail.
 */
#include "engine/tile.h"

#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

TEST(TileTest, RecordLayoutIsKindShapeStyleMaskTagCount) {
    Tile tile;
    tile.tile_type = TileType::grass(GrassShape::CornerTopBoth);
    tile.style = 10;
    tile.masked = TileMask::amount(64);
    uint8_t bytes[5];
    // Copying the raw bytes exposes the order in memory: kind 2 is grass, shape 11 is
    // CornerTopBoth, and the mask is a tag byte followed by its count.
    std::memcpy(bytes, &tile, sizeof bytes);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 11);
    EXPECT_EQ(bytes[2], 10);
    EXPECT_EQ(bytes[3], 1);
    EXPECT_EQ(bytes[4], 64);
}

TEST(TileTest, NewTileIsAllZero) {
    const Tile tile;
    // Filled with ones first, so a zero found below must have come from the tile.
    uint8_t bytes[5] = {1, 1, 1, 1, 1};
    std::memcpy(bytes, &tile, sizeof bytes);
    for (const uint8_t byte : bytes) EXPECT_EQ(byte, 0);
}

TEST(TileTest, StyleTables) {
    // The index is the shape's number and the entry is its style: BLOCK_STYLES[7] is 8, so
    // BottomRight gets style 8. Each table holds every number below its length exactly once, so no
    // two shapes of a kind share a style.
    EXPECT_EQ(BLOCK_STYLES, (std::array<uint8_t, 20>{0, 3, 4, 1, 2, 5, 6, 8, 7, 9, 10, 11, 12,
                                                     13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(GRASS_STYLES, (std::array<uint8_t, 22>{14, 0, 1, 2, 3, 5, 4, 7, 6, 9, 8, 10, 11,
                                                     12, 13, 15, 16, 17, 18, 19, 20, 21}));
}

TEST(TileTest, GrassShapeHasTheSameNameAsTheBlockShape) {
    for (uint8_t value = 0; value < BLOCK_SHAPE_COUNT; ++value) {
        const auto shape = static_cast<BlockShape>(value);
        // Names are compared rather than numbers, so the check also holds where the two enums
        // number a shape differently.
        EXPECT_EQ(to_string(to_grass_shape(shape)), to_string(shape));
    }
}

struct SetTypeCase {
    TileKind kind;
    // A raw number, since its meaning depends on the kind.
    uint8_t shape;
    uint8_t expected_style;
};

TEST(TileTest, SetTypeChoosesTheStyleOfTheKind) {
    const SetTypeCase cases[] = {
        {TileKind::Dirt, 1, 3},    // Top
        {TileKind::Wood, 7, 8},    // BottomRight
        {TileKind::Stone, 13, 13}, // Alone
        {TileKind::Grass, 0, 14},  // Middle
        {TileKind::Grass, 11, 10}, // CornerTopBoth
        {TileKind::Torch, 2, 2},   // the attachment value itself
        {TileKind::Empty, 0, 42},  // keeps the old style
    };
    for (const SetTypeCase& c : cases) {
        Tile tile;
        // 42 lies beyond both style tables, so the Empty case can tell a kept style from a written
        // one.
        tile.style = 42;
        tile.masked = TileMask::amount(5);
        tile.set_type(c.kind, c.shape);
        EXPECT_EQ(tile.tile_type.kind, c.kind);
        EXPECT_EQ(tile.tile_type.shape, c.shape);
        EXPECT_EQ(tile.style, c.expected_style) << to_string(c.kind);
        EXPECT_EQ(tile.masked, TileMask::amount(5)) << "the mask is not touched";
    }
}

// Equality skips the payload when the kind is Empty or the mask tag is No, so two equal values can
// still differ byte by byte.
TEST(TileTest, EmptyTypesAreEqualWhateverTheirPayload) {
    EXPECT_EQ((TileType{TileKind::Empty, 7}), TileType::empty());
    EXPECT_NE(TileType::dirt(BlockShape::Top), TileType::dirt(BlockShape::Middle));
    EXPECT_NE(TileType::dirt(BlockShape::Top), TileType::stone(BlockShape::Top));
    EXPECT_EQ((TileMask{TileMaskTag::No, 9}), TileMask::no());
    EXPECT_NE(TileMask::amount(63), TileMask::amount(64));
}

TEST(TileTest, SolidKinds) {
    EXPECT_FALSE(is_solid(TileKind::Empty));
    EXPECT_TRUE(is_solid(TileKind::Dirt));
    EXPECT_TRUE(is_solid(TileKind::Grass));
    EXPECT_TRUE(is_solid(TileKind::Wood));
    EXPECT_TRUE(is_solid(TileKind::Stone));
    EXPECT_FALSE(is_solid(TileKind::Torch));
}

struct TypeTextCase {
    TileType type;
    const char* text;
};

TEST(TileTextTest, TileTypes) {
    const TypeTextCase cases[] = {
        {TileType::empty(), "Empty"},
        {TileType{TileKind::Empty, 5}, "Empty"},
        {TileType::dirt(BlockShape::Top), "Dirt(Top)"},
        {TileType::grass(GrassShape::CornerTopBoth), "Grass(CornerTopBoth)"},
        {TileType::grass(GrassShape::Middle), "Grass(Middle)"},
        {TileType::wood(BlockShape::CornerBottomRight), "Wood(CornerBottomRight)"},
        {TileType::stone(BlockShape::EndBottom), "Stone(EndBottom)"},
        {TileType::torch(TorchAttachment::Alone), "Torch(Alone)"},
        {TileType::torch(TorchAttachment::AttachedRight), "Torch(AttachedRight)"},
    };
    for (const TypeTextCase& c : cases) {
        EXPECT_EQ(to_string(c.type), c.text);
        // The stream operator has to print the same text as to_string.
        std::ostringstream out;
        out << c.type;
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(TileTextTest, ShapesAndAttachments) {
    EXPECT_EQ(to_string(BlockShape::Middle), "Middle");
    EXPECT_EQ(to_string(BlockShape::CornerBottomLeft), "CornerBottomLeft");
    EXPECT_EQ(to_string(GrassShape::CornerBottomBoth), "CornerBottomBoth");
    EXPECT_EQ(to_string(GrassShape::EndBottom), "EndBottom");
    EXPECT_EQ(to_string(TorchAttachment::AttachedLeft), "AttachedLeft");
}

TEST(TileTextTest, MasksAndTiles) {
    EXPECT_EQ(to_string(TileMask::no()), "No");
    EXPECT_EQ(to_string(TileMask::amount(64)), "Amount(64)");
    // A count of zero is still an amount, distinct from No.
    EXPECT_EQ(to_string(TileMask::amount(0)), "Amount(0)");

    Tile tile;
    EXPECT_EQ(to_string(tile), "Tile { tile_type: Empty, style: 0, masked: No }");
    tile.set_type(TileKind::Dirt, static_cast<uint8_t>(BlockShape::Top));
    EXPECT_EQ(to_string(tile), "Tile { tile_type: Dirt(Top), style: 3, masked: No }");
    tile.masked = TileMask::amount(17);
    std::ostringstream out;
    out << tile;
    EXPECT_EQ(out.str(), "Tile { tile_type: Dirt(Top), style: 3, masked: Amount(17) }");
}

}  // namespace
}  // namespace duskmire
