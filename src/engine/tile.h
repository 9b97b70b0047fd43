#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "engine/tile_shape.h"

namespace duskmire {

// What a block is. The value is stored as one byte in the tile record.
enum class TileKind : uint8_t {
    Empty = 0,
    Dirt = 1,
    Grass = 2,
    Wood = 3,
    Stone = 4,
    Torch = 5,
};

// Kind byte of lookups that may find no tile: no chunk holds the position.
inline constexpr uint8_t NO_TILE_KIND = 6;

// Dirt, grass, wood and stone fill their tile; empty space and torches do not.
constexpr bool is_solid(TileKind kind) {
    return kind == TileKind::Dirt || kind == TileKind::Grass || kind == TileKind::Wood ||
           kind == TileKind::Stone;
}

// A kind with its payload byte: a `BlockShape` for dirt, wood and stone, a `GrassShape` for
// grass, a `TorchAttachment` for a torch; an empty tile's payload means nothing.
struct TileType {
    TileKind kind = TileKind::Empty;
    uint8_t shape = 0;

    static constexpr TileType empty() { return {TileKind::Empty, 0}; }
    static constexpr TileType dirt(BlockShape s) { return {TileKind::Dirt, static_cast<uint8_t>(s)}; }
    static constexpr TileType grass(GrassShape s) { return {TileKind::Grass, static_cast<uint8_t>(s)}; }
    static constexpr TileType wood(BlockShape s) { return {TileKind::Wood, static_cast<uint8_t>(s)}; }
    static constexpr TileType stone(BlockShape s) { return {TileKind::Stone, static_cast<uint8_t>(s)}; }
    static constexpr TileType torch(TorchAttachment a) {
        return {TileKind::Torch, static_cast<uint8_t>(a)};
    }

    constexpr BlockShape block_shape() const { return static_cast<BlockShape>(shape); }
    constexpr GrassShape grass_shape() const { return static_cast<GrassShape>(shape); }
    constexpr TorchAttachment torch_attachment() const {
        return static_cast<TorchAttachment>(shape);
    }

    // Empty tiles are equal whatever their payload byte holds.
    friend constexpr bool operator==(const TileType& a, const TileType& b) {
        return a.kind == b.kind && (a.kind == TileKind::Empty || a.shape == b.shape);
    }
};

enum class TileMaskTag : uint8_t {
    No = 0,
    Amount = 1,
};

// Mask cells of a fully masked block: its 8 by 8 cells.
inline constexpr uint8_t FULL_MASK_COUNT = 64;

// Whether mask materials hold the block's area, and how many of its mask cells remain.
struct TileMask {
    TileMaskTag tag = TileMaskTag::No;
    uint8_t count = 0;  // meaningful for Amount only

    static constexpr TileMask no() { return {TileMaskTag::No, 0}; }
    static constexpr TileMask amount(uint8_t n) { return {TileMaskTag::Amount, n}; }
    constexpr bool is_masked() const { return tag == TileMaskTag::Amount; }

    friend constexpr bool operator==(const TileMask& a, const TileMask& b) {
        return a.tag == b.tag && (a.tag == TileMaskTag::No || a.count == b.count);
    }
};

// One block: five bytes, read by the layers and the lightmap as they lie in the chunk.
struct Tile {
    TileType tile_type;
    uint8_t style = 0;  // frame of the kind's picture strip
    TileMask masked;

    constexpr TileKind kind() const { return tile_type.kind; }

    // Writes kind and shape, and the style that goes with them; an empty tile keeps its
    // style. The mask is left alone.
    void set_type(TileKind kind, uint8_t shape);

    friend constexpr bool operator==(const Tile&, const Tile&) = default;
};

static_assert(sizeof(TileType) == 2 && alignof(TileType) == 1);
static_assert(sizeof(TileMask) == 2 && alignof(TileMask) == 1);
static_assert(sizeof(Tile) == 5 && alignof(Tile) == 1);
static_assert(offsetof(Tile, style) == 2 && offsetof(Tile, masked) == 3);

std::string to_string(TileKind kind);
std::string to_string(const TileType& type);
std::string to_string(const TileMask& mask);
std::string to_string(const Tile& tile);

std::ostream& operator<<(std::ostream& out, TileKind kind);
std::ostream& operator<<(std::ostream& out, const TileType& type);
std::ostream& operator<<(std::ostream& out, const TileMask& mask);
std::ostream& operator<<(std::ostream& out, const Tile& tile);

}  // namespace duskmire
