/*
 * Checks how world points, tiles, material cells and chunks convert into one another, with a tile
 * 32 world units wide, a cell 4, and a chunk 128 tiles or 1024 cells. The cases centre on negative
 * coordinates, where division has to round down, and on values no integer can hold. Chunk-local
 * positions are unsigned, so the last test expects the program to die rather than wrap when the
 * origin passed in does not fit. The tests share no state.
 */
#include "engine/positions.h"

#include <limits>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PositionsTest, WorldPointInTileCellAndChunk) {
    // 1504 / 32 = 47 and -3200 / 32 = -100 for tiles, 1504 / 4 = 376 and -3200 / 4 = -800 for
    // cells, and -3200 / 4096 rounds down to chunk -1.
    const WorldPosition point{1504.0, -3200.0};
    EXPECT_EQ(point.to_world_tile_position(), (WorldTilePosition{47, -100}));
    EXPECT_EQ(point.to_world_material_position(), (WorldMaterialPosition{376, -800}));
    EXPECT_EQ(point.to_chunk_position(), (ChunkPosition{0, -1}));

    const WorldTilePosition tile{47, -100};
    const ChunkPosition chunk = tile.to_chunk_position();
    EXPECT_EQ(chunk, (ChunkPosition{0, -1}));
    // The local position is the tile minus the chunk's first tile, so y becomes -100 + 128 = 28.
    const WorldTilePosition origin{chunk.x * TILE_CHUNK_SIZE, chunk.y * TILE_CHUNK_SIZE};
    EXPECT_EQ(origin, (WorldTilePosition{0, -128}));
    EXPECT_EQ(tile.to_chunk_tile_position(origin), (ChunkTilePosition{47, 28}));
}

struct TileCase {
    int64_t tile;
    int32_t chunk;
    uint64_t local;
};

TEST(PositionsTest, NegativeTilesRoundTowardsMinusInfinity) {
    // Truncation would put tile -1 in chunk 0 with local -1. Rounded down it is in chunk -1, whose
    // first tile is -128, so its local position is 127. Tile -129 is the last one of chunk -2.
    const TileCase cases[] = {{-1, -1, 127}, {-128, -1, 0}, {-129, -2, 127}, {127, 0, 127},
                              {128, 1, 0}};
    for (const auto& c : cases) {
        const WorldTilePosition tile{c.tile, 0};
        const ChunkPosition chunk = tile.to_chunk_position();
        EXPECT_EQ(chunk.x, c.chunk) << c.tile;
        const WorldTilePosition origin{chunk.x * TILE_CHUNK_SIZE, 0};
        EXPECT_EQ(tile.to_chunk_tile_position(origin).x, c.local) << c.tile;
    }
}

TEST(PositionsTest, CellsToTilesAndChunks) {
    // -9 / 8 rounds down to tile -2, and -9 + 1024 = 1015 inside the chunk.
    const WorldMaterialPosition cell{-1, -9};
    EXPECT_EQ(cell.to_world_tile_position(), (WorldTilePosition{-1, -2}));
    EXPECT_EQ(cell.to_chunk_position(), (ChunkPosition{-1, -1}));
    EXPECT_EQ(cell.to_chunk_material_position({-1024, -1024}), (ChunkMaterialPosition{1023, 1015}));
    EXPECT_EQ((WorldTilePosition{-3, 5}).to_world_material_position(),
              (WorldMaterialPosition{-24, 40}));
    EXPECT_EQ((WorldMaterialPosition{7, 8}).world_x(), 28.0);
    EXPECT_EQ((WorldTilePosition{-2, 1}).world_x(), -64.0);
}

TEST(PositionsTest, FractionalWorldCoordinates) {
    const WorldPosition half{-0.5, -0.5};
    EXPECT_EQ(half.to_world_tile_position(), (WorldTilePosition{-1, -1}));
    EXPECT_EQ(half.to_world_material_position(), (WorldMaterialPosition{-1, -1}));
    // -4096.0 is still the first coordinate of chunk -1, while half a unit less belongs to chunk
    // -2.
    EXPECT_EQ((WorldPosition{-4096.0, 4095.9}).to_chunk_position(), (ChunkPosition{-1, 0}));
    EXPECT_EQ((WorldPosition{-4096.5, 0}).to_chunk_position(), (ChunkPosition{-2, 0}));
}

TEST(PositionsTest, ConversionsSaturate) {
    // Casting NaN or an out-of-range double to an integer is undefined in C++, so the conversions
    // must settle these values themselves: NaN gives 0, the others the nearest limit.
    const WorldPosition nan{kNaN, kNaN};
    EXPECT_EQ(nan.to_world_tile_position(), (WorldTilePosition{0, 0}));
    EXPECT_EQ(nan.to_world_material_position(), (WorldMaterialPosition{0, 0}));
    EXPECT_EQ(nan.to_chunk_position(), (ChunkPosition{0, 0}));

    const WorldPosition huge{1e30, -1e30};
    constexpr auto i64 = std::numeric_limits<int64_t>::max();
    constexpr auto i32 = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(huge.to_world_tile_position(),
              (WorldTilePosition{i64, std::numeric_limits<int64_t>::min()}));
    EXPECT_EQ(huge.to_chunk_position(), (ChunkPosition{i32, std::numeric_limits<int32_t>::min()}));
}

TEST(PositionsTest, ChunkCellBackToWorld) {
    EXPECT_EQ((ChunkMaterialPosition{1023, 1023}).to_world_material_position({-1024, -1024}),
              (WorldMaterialPosition{-1, -1}));
    // Storage is row by row, so the same local position gives 6149 among cells and 773 among
    // tiles.
    EXPECT_EQ((ChunkMaterialPosition{5, 6}).index(), 5u + 6u * 1024u);
    EXPECT_EQ((ChunkTilePosition{5, 6}).index(), 5u + 6u * 128u);
}

TEST(PositionsTest, TextForms) {
    EXPECT_EQ(to_string(WorldTilePosition{47, -100}), "WorldTilePosition { x: 47, y: -100 }");
    EXPECT_EQ(to_string(ChunkPosition{0, -1}), "ChunkPosition { x: 0, y: -1 }");
    EXPECT_EQ(to_string(WorldPosition{1504.0, -3200.0}),
              "WorldPosition { x: 1504.0, y: -3200.0 }");
    EXPECT_EQ(to_string(WorldPosition{0.25, 1e16}), "WorldPosition { x: 0.25, y: 1e16 }");
    EXPECT_EQ(to_string(WorldMaterialPosition{-1, 2}), "WorldMaterialPosition { x: -1, y: 2 }");
    EXPECT_EQ(to_string(ChunkMaterialPosition{1, 2}), "ChunkMaterialPosition { x: 1, y: 2 }");
}

TEST(PositionsDeathTest, NegativeChunkLocalPositionsAreFatal) {
    EXPECT_DEATH((WorldTilePosition{5, 5}).to_chunk_tile_position({0, 128}),
                 "Failed to convert world tile position to chunk tile position\\. Origin: "
                 "WorldTilePosition \\{ x: 0, y: 128 \\}\\. World Tile Pos: "
                 "WorldTilePosition \\{ x: 5, y: 5 \\}\\. Result: -123");
    // x is checked first
    EXPECT_DEATH((WorldTilePosition{5, 5}).to_chunk_tile_position({128, 128}), "Result: -123\n");
    EXPECT_DEATH((WorldMaterialPosition{0, -1}).to_chunk_material_position({0, 0}),
                 "Origin: WorldMaterialPosition \\{ x: 0, y: 0 \\}\\. World Material Pos: "
                 "WorldMaterialPosition \\{ x: 0, y: -1 \\}\\. Result: -1");
    // 2^63 is the first unsigned value that int64_t cannot hold, so it cannot be added to a signed
    // origin.
    EXPECT_DEATH((ChunkMaterialPosition{uint64_t{1} << 63, 0}).to_world_material_position({0, 0}),
                 "Invalid position\\. ChunkMaterialPosition \\{ x: 9223372036854775808, y: 0 \\}");
}

}  // namespace
}  // namespace duskmire
