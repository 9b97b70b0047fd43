#pragma once

#include <cstdint>

namespace duskmire {

inline constexpr int64_t TILE_SIZE = 32;            // world units per tile edge
inline constexpr int64_t MATERIAL_CELL_SIZE = 4;    // world units per cell edge; 8 x 8 cells a tile
inline constexpr int64_t TILE_CHUNK_SIZE = 128;     // tiles per chunk edge
inline constexpr int64_t MATERIAL_CHUNK_SIZE = 1024;  // cells per chunk edge
inline constexpr int64_t CHUNK_WORLD_SIZE = 4096;   // world units per chunk edge
inline constexpr int64_t UPDATE_REGION_SIZE = 64;   // cells per update region edge
inline constexpr int64_t CELLS_PER_TILE = TILE_SIZE / MATERIAL_CELL_SIZE;

}  // namespace duskmire
