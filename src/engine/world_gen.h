#pragma once

#include <cstdint>

#include "engine/positions.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"
#include "platform/fractal_noise.h"
#include "platform/shared.h"

namespace duskmire {

struct World;

// Top and bottom tile rows of the surface band; rows outside it follow the deep rule.
inline constexpr int64_t SURFACE_BAND_TOP = -128;
inline constexpr int64_t SURFACE_BAND_BOTTOM = 64;

// Noise units per tile: one unit per chunk of 128 tiles.
inline constexpr float NOISE_SCALE = 0.0078125f;

// Score a stone or cave must beat in the surface band: 0.825 at y = -128, 0.65 at y = 64.
float depth_threshold(int64_t y);
// Score stone must beat: the depth threshold down to y = 64, then falling from 0.65 at y = 65
// to 0.325 at y = 1089, and 0 from y = 1090 on.
float stone_threshold(int64_t y);
// Score a cave must beat under the deep rule: the depth threshold down to y = 64, then 0.65.
float deep_cave_threshold(int64_t y);

// Whether the grass of a neighbour may continue down a slope onto (x, y): grass above, and a
// grass neighbour on the left or right whose upper diagonal is open. Tiles no chunk holds are
// neither grass nor empty.
bool grass_neighbour_test(const TileMap& tiles, WorldTilePosition position);

// Fills new tile and wall chunks from noise: rolling ground with grass on top, dirt below,
// stone denser with depth, caves, and dirt walls behind everything underground but the dirt and
// grass of the surface band. Deterministic for a seed and an order of generation; chunks read
// and reshape their neighbours that exist at the time.
class WorldGen {
public:
    explicit WorldGen(uint64_t seed);

    // Generates chunk (chunk_x, chunk_y) into the world's tile and wall maps. A chunk already
    // present, or a map borrowed elsewhere, is fatal.
    void generate_chunk(World& world, int32_t chunk_x, int32_t chunk_y) const;
    void generate_chunk(const Shared<TileMap>& tiles, const Shared<WallMap>& walls,
                        ChunkPosition position) const;

    // The scores of one tile, from its sample point.
    float ground_score(int64_t x, int64_t y) const;
    float cave_score(int64_t x, int64_t y) const;
    float stone_score(int64_t x, int64_t y) const;

private:
    // The stone and cave scores of a tile that is not air.
    struct TileScores {
        float stone = 0.0f;
        float cave = 0.0f;
    };

    TileScores tile_scores(int64_t x, int64_t y) const;
    // The surface rule (rows -128 to 64) and the deep rule (all other rows) for one tile.
    static void surface_tile(TileMap& tiles, WallMap& walls, WorldTilePosition position,
                             float surface, const TileScores& score);
    static void deep_tile(TileMap& tiles, WallMap& walls, WorldTilePosition position,
                          const TileScores& score);

    FractalNoise cave_noise_;
    FractalNoise cave_detail_noise_;
    FractalNoise surface_noise_;
    FractalNoise stone_noise_;
    FractalNoise stone_detail_noise_;
};

}  // namespace duskmire
