#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "engine/units.h"

namespace duskmire {

// Floor of a double as a saturated integer of type I: out-of-range values clamp, NaN gives 0.
template <class I>
inline I saturating_floor(double value) {
    if (std::isnan(value)) return 0;
    const double floored = std::floor(value);
    // 2^(digits) is exactly representable; anything at or above it is out of range.
    constexpr double kUpper = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
    constexpr double kLower = static_cast<double>(std::numeric_limits<I>::min());
    if (floored >= kUpper) return std::numeric_limits<I>::max();
    if (floored < kLower) return std::numeric_limits<I>::min();
    return static_cast<I>(floored);
}

// Chunk coordinates, shared by tile, wall, material and fullness chunks.
struct ChunkPosition {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const ChunkPosition&, const ChunkPosition&) = default;
};

// Key of a chunk in a chunk map: y in the high half, x in the low half, both two's complement.
inline constexpr uint64_t chunk_key(ChunkPosition position) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(position.y)) << 32) |
           static_cast<uint64_t>(static_cast<uint32_t>(position.x));
}

inline constexpr ChunkPosition chunk_position_of_key(uint64_t key) {
    return {static_cast<int32_t>(static_cast<uint32_t>(key)),
            static_cast<int32_t>(static_cast<uint32_t>(key >> 32))};
}

// A tile inside a tile or wall chunk, 0 to 127 each.
struct ChunkTilePosition {
    uint64_t x = 0;
    uint64_t y = 0;
    constexpr uint64_t index() const { return x + y * TILE_CHUNK_SIZE; }
    friend bool operator==(const ChunkTilePosition&, const ChunkTilePosition&) = default;
};

struct WorldMaterialPosition;

// A position in tiles.
struct WorldTilePosition {
    int64_t x = 0;
    int64_t y = 0;

    constexpr ChunkPosition to_chunk_position() const {
        return {static_cast<int32_t>(x >> 7), static_cast<int32_t>(y >> 7)};
    }
    // The tile's top-left cell.
    constexpr WorldMaterialPosition to_world_material_position() const;
    // Difference to the chunk's origin; a negative difference is fatal.
    inline ChunkTilePosition to_chunk_tile_position(WorldTilePosition origin) const;
    constexpr double world_x() const { return static_cast<double>(x * TILE_SIZE); }
    constexpr double world_y() const { return static_cast<double>(y * TILE_SIZE); }

    friend bool operator==(const WorldTilePosition&, const WorldTilePosition&) = default;
};

// A cell inside a material chunk, 0 to 1023 each.
struct ChunkMaterialPosition {
    uint64_t x = 0;
    uint64_t y = 0;
    constexpr uint64_t index() const { return x + y * MATERIAL_CHUNK_SIZE; }
    // origin + this; a coordinate that does not fit a signed 64-bit value is fatal.
    inline WorldMaterialPosition to_world_material_position(WorldMaterialPosition origin) const;
    friend bool operator==(const ChunkMaterialPosition&, const ChunkMaterialPosition&) = default;
};

// A position in material cells.
struct WorldMaterialPosition {
    int64_t x = 0;
    int64_t y = 0;

    constexpr ChunkPosition to_chunk_position() const {
        return {static_cast<int32_t>(x >> 10), static_cast<int32_t>(y >> 10)};
    }
    constexpr WorldTilePosition to_world_tile_position() const { return {x >> 3, y >> 3}; }
    ChunkMaterialPosition to_chunk_material_position(WorldMaterialPosition origin) const;
    constexpr double world_x() const { return static_cast<double>(x * MATERIAL_CELL_SIZE); }
    constexpr double world_y() const { return static_cast<double>(y * MATERIAL_CELL_SIZE); }

    friend bool operator==(const WorldMaterialPosition&, const WorldMaterialPosition&) = default;
};

constexpr WorldMaterialPosition WorldTilePosition::to_world_material_position() const {
    return {x * CELLS_PER_TILE, y * CELLS_PER_TILE};
}

// A point in world units (one window pixel), y growing downwards.
struct WorldPosition {
    double x = 0.0;
    double y = 0.0;

    WorldTilePosition to_world_tile_position() const {
        return {saturating_floor<int64_t>(x * 0.03125), saturating_floor<int64_t>(y * 0.03125)};
    }
    WorldMaterialPosition to_world_material_position() const {
        return {saturating_floor<int64_t>(x * 0.25), saturating_floor<int64_t>(y * 0.25)};
    }
    ChunkPosition to_chunk_position() const {
        return {saturating_floor<int32_t>(x * 0.000244140625),
                saturating_floor<int32_t>(y * 0.000244140625)};
    }

    friend bool operator==(const WorldPosition&, const WorldPosition&) = default;
};

std::string to_string(const WorldPosition& p);
std::string to_string(const WorldTilePosition& p);
std::string to_string(const WorldMaterialPosition& p);
std::string to_string(const ChunkPosition& p);
std::string to_string(const ChunkMaterialPosition& p);

std::ostream& operator<<(std::ostream& out, const WorldPosition& p);
std::ostream& operator<<(std::ostream& out, const WorldTilePosition& p);
std::ostream& operator<<(std::ostream& out, const WorldMaterialPosition& p);
std::ostream& operator<<(std::ostream& out, const ChunkPosition& p);
std::ostream& operator<<(std::ostream& out, const ChunkMaterialPosition& p);


[[noreturn]] void chunk_tile_position_failed(WorldTilePosition origin, WorldTilePosition p, int64_t r);
[[noreturn]] void invalid_chunk_material_position(ChunkMaterialPosition p);
inline ChunkTilePosition WorldTilePosition::to_chunk_tile_position(WorldTilePosition origin) const {
    const int64_t dx = x - origin.x;
    const int64_t dy = y - origin.y;
    if (dx < 0 || dy < 0) [[unlikely]] chunk_tile_position_failed(origin, *this, dx < 0 ? dx : dy);
    return {static_cast<uint64_t>(dx), static_cast<uint64_t>(dy)};
}
inline WorldMaterialPosition ChunkMaterialPosition::to_world_material_position(WorldMaterialPosition origin) const {
    constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
    if ((x | y) > kMax) [[unlikely]]
        invalid_chunk_material_position(*this);
    return {origin.x + static_cast<int64_t>(x), origin.y + static_cast<int64_t>(y)};
}
}  // namespace duskmire
