/*
 * Holds the out-of-line parts of the position types: the conversion of a world cell to its offset
 * in a chunk, the fatal exits of the inline conversions, and text output. Each `to_string` turns
 * its coordinates into text and passes them to one shared formatter, which the stream operators
 * and the fatal messages then reach through it.
 */
#include "engine/positions.h"

#include "platform/fatal.h"
#include "platform/number_text.h"

namespace duskmire {
namespace {

// Coordinates must arrive as text, since `+=` with a number would append it as a single character.
// Gives for example `ChunkPosition { x: 3, y: -1 }`.
template <class A, class B>
std::string record_text(std::string_view type, const A& x, const B& y) {
    std::string text(type);
    text += " { x: ";
    text += x;
    text += ", y: ";
    text += y;
    text += " }";
    return text;
}

}  // namespace

// Called by the inline `to_chunk_tile_position` with `r` as the negative difference, that of x
// when both are negative.
[[noreturn]] void chunk_tile_position_failed(WorldTilePosition origin, WorldTilePosition p, int64_t r) {
        fatal("Failed to convert world tile position to chunk tile position. Origin: " +
              to_string(origin) + ". World Tile Pos: " + to_string(p) +
              ". Result: " + std::to_string(r));
}

// The origin must be that of the chunk holding the cell: only negative differences are refused
// here, not those above 1023.
ChunkMaterialPosition WorldMaterialPosition::to_chunk_material_position(
    WorldMaterialPosition origin) const {
    const int64_t dx = x - origin.x;
    const int64_t dy = y - origin.y;
    if (dx < 0 || dy < 0) {
        fatal("Failed to convert world tile position to chunk tile position. Origin: " +
              to_string(origin) + ". World Material Pos: " + to_string(*this) +
              ". Result: " + std::to_string(dx < 0 ? dx : dy));
    }
    return {static_cast<uint64_t>(dx), static_cast<uint64_t>(dy)};
}

// Reached from `to_world_material_position` when x or y exceeds INT64_MAX.
[[noreturn]] void invalid_chunk_material_position(ChunkMaterialPosition p) { fatal("Invalid position. " + to_string(p)); }

// `Player::walk` prints this text on standard output, so its format is visible there.
std::string to_string(const WorldPosition& p) {
    return record_text("WorldPosition", double_text(p.x), double_text(p.y));
}
std::string to_string(const WorldTilePosition& p) {
    return record_text("WorldTilePosition", std::to_string(p.x), std::to_string(p.y));
}
std::string to_string(const WorldMaterialPosition& p) {
    return record_text("WorldMaterialPosition", std::to_string(p.x), std::to_string(p.y));
}
std::string to_string(const ChunkPosition& p) {
    return record_text("ChunkPosition", std::to_string(p.x), std::to_string(p.y));
}
std::string to_string(const ChunkMaterialPosition& p) {
    return record_text("ChunkMaterialPosition", std::to_string(p.x), std::to_string(p.y));
}

std::ostream& operator<<(std::ostream& out, const WorldPosition& p) { return out << to_string(p); }
std::ostream& operator<<(std::ostream& out, const WorldTilePosition& p) { return out << to_string(p); }
std::ostream& operator<<(std::ostream& out, const WorldMaterialPosition& p) { return out << to_string(p); }
std::ostream& operator<<(std::ostream& out, const ChunkPosition& p) { return out << to_string(p); }
std::ostream& operator<<(std::ostream& out, const ChunkMaterialPosition& p) { return out << to_string(p); }

}  // namespace duskmire
