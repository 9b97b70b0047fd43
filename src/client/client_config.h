#pragma once

#include <cstdint>

namespace duskmire {

// The only chunks the world ever has: x and y from -1 to 3, generated at start.
inline constexpr int32_t START_CHUNK_FIRST = -1;
inline constexpr int32_t START_CHUNK_LAST = 3;

// What a client is built from.
struct ClientConfig {
    uint64_t seed = 0;          // seeds the world's generator and the world generation
    int64_t start_tile_x = 0;   // where the player starts, in tiles
    int64_t start_tile_y = 0;   // (y grows downwards)
    uint8_t scale_index = 0;    // lighting resolution: 1, 2 or 4 light cells per tile edge
    bool pregenerate = false;   // generate the start chunks while building the client
};

// The game's fixed start.
inline constexpr ClientConfig GAME_CONFIG{
    .seed = 1251252, .start_tile_x = 47, .start_tile_y = -100, .scale_index = 1, .pregenerate = true};

// The benchmark's fixed start.
inline constexpr ClientConfig BENCHMARK_CONFIG{
    .seed = 1251250, .start_tile_x = 40, .start_tile_y = -52, .scale_index = 1, .pregenerate = true};

}  // namespace duskmire
