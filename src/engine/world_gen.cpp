/*
 * Generates one chunk of tiles and walls at a time by comparing noise scores with thresholds that
 * depend on depth. Columns run left to right; for each, the scores are computed first, and then
 * tiles are placed from top to bottom. That order matters, because the grass rules read the tiles
 * above and beside the current one, including those of neighbouring chunks already present. Rows
 * in the surface band can be air, grass, dirt, stone or cave, while all other rows are solid or
 * cave with a wall behind them.
 */
#include "engine/world_gen.h"

#include <array>

#include "engine/tile.h"
#include "engine/wall.h"
#include "engine/world.h"

namespace duskmire {
namespace {

// Ground scores above this are ground; the rest of the surface band is air.
constexpr float GROUND_LEVEL = 0.3f;

FractalSettings ridged(int octaves, double frequency) {
    return {FractalSum::RidgedMulti, octaves, frequency, 2.0, 0.5};
}
FractalSettings fbm(int octaves, double frequency) {
    return {FractalSum::Fbm, octaves, frequency, 2.0, 0.5};
}

float sample_coordinate(int64_t v) { return static_cast<float>(v) * NOISE_SCALE; }

float sample(const FractalNoise& noise, float x, float y) {
    return static_cast<float>(noise.get(x, y));
}

bool in_surface_band(int64_t y) { return y >= SURFACE_BAND_TOP && y <= SURFACE_BAND_BOTTOM; }

// n(surface) * 0.5 + (y + 128) / 256, from the column's surface noise value.
float ground_score_of(float surface, int64_t y) {
    // The depth term gains 1/256 a row. At y = -128 it is 0, so a column needs surface noise above
    // 0.6 to be ground there; at y = 64 it is 0.75, and anything above -0.9 will do.
    return surface * 0.5f + static_cast<float>(y + 128) * 0.00390625f;
}

// Both scores combine a ridged base, moved to 0..1, with a quarter of the detail noise.
float combined_score(float base, float detail) { return (base * 0.5f + 0.5f) + detail * 0.25f; }

bool is_kind(const TileMap& tiles, WorldTilePosition position, TileKind kind) {
    return get_tile_kind(tiles, position) == static_cast<uint8_t>(kind);
}

// Grass on open ground, or where the neighbour's grass runs down a slope; dirt otherwise.
TileKind surface_kind(const TileMap& tiles, WorldTilePosition position) {
    // A carved cave tile is empty as well, so its floor can grow grass. Under a missing chunk the
    // tile above does not count as empty.
    if (is_kind(tiles, {position.x, position.y - 1}, TileKind::Empty)) return TileKind::Grass;
    return grass_neighbour_test(tiles, position) ? TileKind::Grass : TileKind::Dirt;
}

// After placing grass: a dirt tile on its left whose grass may now continue turns to grass.
void spread_grass_left(TileMap& tiles, WorldTilePosition position) {
    const WorldTilePosition left{position.x - 1, position.y};
    // The left column was placed before this grass existed, so its test has to be repeated now.
    // The spread goes one tile and does not continue from there.
    if (is_kind(tiles, left, TileKind::Dirt) && grass_neighbour_test(tiles, left)) {
        set_tile(tiles, TileKind::Grass, left);
    }
}

void place_wall(WallMap& walls, WorldTilePosition position) {
    set_wall(walls, DIRT_WALL, position);
}

}  // namespace

float depth_threshold(int64_t y) {
    // The line is not clamped: it gives about 0.708 at y = 0 and goes on rising above the band, to
    // 1.175 at y = -512.
    return static_cast<float>(64 - y) / 384.0f * 0.35f + 0.65f;
}

float stone_threshold(int64_t y) {
    if (y <= 64) return depth_threshold(y);
    // The factor is -1/2048, so the threshold loses half its value over 1024 rows: at y = 577 it
    // is 0.65 - 0.25 * 0.65 = 0.4875. The next row after 1089 drops straight from 0.325 to 0.
    if (y <= 1089) return static_cast<float>(y - 65) * -0.00048828125f * 0.65f + 0.65f;
    return 0.0f;
}

float deep_cave_threshold(int64_t y) { return y <= 64 ? depth_threshold(y) : 0.65f; }

bool grass_neighbour_test(const TileMap& tiles, WorldTilePosition p) {
    if (!is_kind(tiles, {p.x, p.y - 1}, TileKind::Grass)) return false;
    const bool from_left = is_kind(tiles, {p.x - 1, p.y}, TileKind::Grass) &&
                           is_kind(tiles, {p.x - 1, p.y - 1}, TileKind::Empty);
    if (from_left) return true;
    return is_kind(tiles, {p.x + 1, p.y}, TileKind::Grass) &&
           is_kind(tiles, {p.x + 1, p.y - 1}, TileKind::Empty);
}

// The two detail generators must keep the same seed and settings, because `tile_scores` uses one
// of them for both scores. If they differed, its cave score would no longer agree with
// `cave_score`.
WorldGen::WorldGen(uint64_t seed)
    : cave_noise_(seed, ridged(3, 1.0)),
      cave_detail_noise_(seed, fbm(6, 10.0)),
      surface_noise_(seed, fbm(6, 1.0)),
      stone_noise_(seed, ridged(3, 3.0)),
      stone_detail_noise_(seed, fbm(6, 10.0)) {}

float WorldGen::ground_score(int64_t x, int64_t y) const {
    return ground_score_of(sample(surface_noise_, sample_coordinate(x), 0.0f), y);
}

float WorldGen::cave_score(int64_t x, int64_t y) const {
    const float sx = sample_coordinate(x);
    const float sy = sample_coordinate(y);
    return combined_score(sample(cave_noise_, sx, sy), sample(cave_detail_noise_, sx, sy));
}

float WorldGen::stone_score(int64_t x, int64_t y) const {
    const float sx = sample_coordinate(x);
    const float sy = sample_coordinate(y);
    return combined_score(sample(stone_noise_, sx, sy), sample(stone_detail_noise_, sx, sy));
}

WorldGen::TileScores WorldGen::tile_scores(int64_t x, int64_t y) const {
    const float sx = sample_coordinate(x);
    const float sy = sample_coordinate(y);
    // The two detail generators are built alike and give the same values: one evaluation
    // serves both scores.
    const float detail = sample(stone_detail_noise_, sx, sy);
    // Stone comes first, as in `TileScores`; both are floats, so a swap would go unnoticed.
    return {combined_score(sample(stone_noise_, sx, sy), detail),
            combined_score(sample(cave_noise_, sx, sy), detail)};
}

void WorldGen::generate_chunk(World& world, int32_t chunk_x, int32_t chunk_y) const {
    generate_chunk(world.tiles, world.walls, {chunk_x, chunk_y});
}

void WorldGen::generate_chunk(const Shared<TileMap>& tile_handle,
                              const Shared<WallMap>& wall_handle, ChunkPosition position) const {
    const auto tiles = tile_handle.borrow_mut();
    const auto walls = wall_handle.borrow_mut();
    // The chunks go in before any tile is placed, since `set_wall` does nothing where no chunk
    // holds the position.
    tiles->insert(position, TileChunk(position));
    walls->insert(position, WallChunk(position));

    const int64_t left = int64_t{position.x} * TILE_CHUNK_SIZE;
    const int64_t top = int64_t{position.y} * TILE_CHUNK_SIZE;
    std::array<TileScores, TILE_CHUNK_SIZE> scores;
    for (int64_t x = left; x < left + TILE_CHUNK_SIZE; ++x) {
        // The noise of a column first, then the rules top to bottom.
        const float surface = sample(surface_noise_, sample_coordinate(x), 0.0f);
        for (int64_t i = 0; i < TILE_CHUNK_SIZE; ++i) {
            const int64_t y = top + i;
            // This must stay the same test as the one opening `surface_tile`. Air tiles skip the
            // costly noise and get zero scores, which that method returns without reading.
            const bool air = in_surface_band(y) && !(ground_score_of(surface, y) > GROUND_LEVEL);
            scores[i] = air ? TileScores{} : tile_scores(x, y);
        }
        for (int64_t i = 0; i < TILE_CHUNK_SIZE; ++i) {
            const WorldTilePosition tile{x, top + i};
            // One chunk can use both rules: with chunk y = 0, rows 0 to 64 are surface rows and 65
            // to 127 are deep ones.
            if (in_surface_band(tile.y)) {
                surface_tile(*tiles, *walls, tile, surface, scores[i]);
            } else {
                deep_tile(*tiles, *walls, tile, scores[i]);
            }
        }
    }
}

void WorldGen::surface_tile(TileMap& tiles, WallMap& walls, WorldTilePosition position,
                            float surface, const TileScores& score) {
    if (!(ground_score_of(surface, position.y) > GROUND_LEVEL)) return;  // air
    const float threshold = depth_threshold(position.y);
    TileKind kind = surface_kind(tiles, position);
    bool wall = false;
    // Stone replaces grass or dirt and brings a wall. At y = 0, where the threshold is about
    // 0.708, a stone score of 0.8 with a cave score of 0.5 gives a stone block with a wall behind
    // it.
    if (score.stone > threshold) {
        kind = TileKind::Stone;
        wall = true;
    }
    // A cave wins over whatever kind was chosen: the tile stays unset and the wall alone is
    // placed.
    if (score.cave > threshold) {
        place_wall(walls, position);
        return;
    }
    set_tile(tiles, kind, position);
    // The grass must already be in the map, since the test for the left tile looks for it there.
    if (kind == TileKind::Grass) spread_grass_left(tiles, position);
    if (wall) place_wall(walls, position);
}

void WorldGen::deep_tile(TileMap& tiles, WallMap& walls, WorldTilePosition position,
                         const TileScores& score) {
    const bool stone = score.stone > stone_threshold(position.y);
    // A cave score equal to the threshold still leaves the tile solid. At y = 577 a solid tile
    // with stone score 0.5 becomes stone, and one with 0.45 becomes dirt.
    if (score.cave <= deep_cave_threshold(position.y)) {
        set_tile(tiles, stone ? TileKind::Stone : TileKind::Dirt, position);
    }
    place_wall(walls, position);
}

}  // namespace duskmire
