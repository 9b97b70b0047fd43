#include "engine/player_collision.h"

#include <array>

#include "engine/material_record.h"
#include "engine/positions.h"

namespace duskmire {
namespace {

// Offsets of a local coordinate in a chunk of `size`, or none. Unsigned arithmetic: a
// coordinate far outside the chunk (saturated positions whose chunk key wraps onto an existing
// chunk) wraps to a large offset instead of overflowing, and reads as nothing there.
inline bool local_offset(int64_t v, int64_t origin, uint64_t size, uint64_t& offset) {
    offset = static_cast<uint64_t>(v) - static_cast<uint64_t>(origin);
    return offset < size;
}

bool solid_tile_at(const TileMap& tiles, int64_t x, int64_t y) {
    const TileChunk* chunk = tiles.get_at(x, y);
    if (chunk == nullptr) return false;
    uint64_t lx = 0;
    uint64_t ly = 0;
    if (!local_offset(x, chunk->origin.x, TILE_CHUNK_SIZE, lx) ||
        !local_offset(y, chunk->origin.y, TILE_CHUNK_SIZE, ly)) {
        return false;
    }
    const Tile* tile = chunk->tile_at(lx + ly * TILE_CHUNK_SIZE);
    return tile != nullptr && is_solid(tile->kind());
}

// Whether the cell (x, y) of `chunk` (which may be none) holds a material that blocks.
bool blocking_cell_in(const MaterialChunk* chunk, int64_t x, int64_t y) {
    if (chunk == nullptr) return false;
    uint64_t lx = 0;
    uint64_t ly = 0;
    if (!local_offset(x, chunk->origin_x, MATERIAL_CHUNK_SIZE, lx) ||
        !local_offset(y, chunk->origin_y, MATERIAL_CHUNK_SIZE, ly)) {
        return false;
    }
    const uint64_t index = lx + ly * MATERIAL_CHUNK_SIZE;
    if (index >= chunk->cells.size()) return false;
    const Cell cell = chunk->cells[index];
    return cell_has_material(cell) && blocks_player(cell_tag(cell));
}

// The sample offsets of one axis, begin to end, merged into runs that fall into the same tile
// and the same cell: every point of a run answers alike. Runs are further numbered by tile
// and by material chunk, so that each tile and each chunk is looked up once per box.
template <int N>
struct AxisRuns {
    struct Run {
        int64_t tile = 0;
        int64_t cell = 0;
        uint8_t tile_index = 0;   // which of the distinct tiles along the axis
        uint8_t chunk_index = 0;  // which of the distinct material chunks along the axis
    };
    std::array<Run, N> runs;
    int count = 0;
    int tiles = 0;
    int chunks = 0;

    AxisRuns(double origin, int begin, int end) {
        int64_t last_chunk = 0;
        for (int i = begin; i < end; ++i) {
            // The same arithmetic as testing the point (origin + i) on its own.
            const double v = origin + static_cast<double>(i);
            const int64_t tile = saturating_floor<int64_t>(v * 0.03125);
            const int64_t cell = saturating_floor<int64_t>(v * 0.25);
            if (count > 0 && runs[count - 1].tile == tile && runs[count - 1].cell == cell) continue;
            Run run{tile, cell, 0, 0};
            if (count == 0) {
                tiles = 1;
                chunks = 1;
            } else {
                const Run& previous = runs[count - 1];
                tiles += previous.tile != tile ? 1 : 0;
                chunks += last_chunk != (cell >> 10) ? 1 : 0;
            }
            run.tile_index = static_cast<uint8_t>(tiles - 1);
            run.chunk_index = static_cast<uint8_t>(chunks - 1);
            last_chunk = cell >> 10;
            runs[count++] = run;
        }
    }
};

// A 48-unit row covers at most 3 tiles and 2 chunks, a 92-unit column at most 4 tiles and 2
// chunks; the caches leave room to spare and fall back to direct lookups beyond it.
constexpr int kMaxCached = 8;

class BoxScan {
public:
    BoxScan(const TileMap& tiles, const MaterialChunkMap& materials,
            const AxisRuns<PLAYER_WIDTH>& columns, const AxisRuns<PLAYER_HEIGHT>& rows)
        : tiles_(tiles), materials_(materials), columns_(columns), rows_(rows) {
        cached_ = columns.tiles <= kMaxCached && rows.tiles <= kMaxCached &&
                  columns.chunks <= kMaxCached && rows.chunks <= kMaxCached;
        if (!cached_) return;
        for (int r = 0; r < rows.tiles; ++r) solid_[r].fill(kUnknown);
        for (int r = 0; r < rows.chunks; ++r) chunk_known_[r].fill(false);
    }

    std::optional<Collision> first_collision() {
        for (int r = 0; r < rows_.count; ++r) {
            const auto& row = rows_.runs[r];
            for (int c = 0; c < columns_.count; ++c) {
                const auto& column = columns_.runs[c];
                if (solid(row, column)) return Collision::Tile;
                if (blocking_cell_in(chunk(row, column), column.cell, row.cell)) {
                    return Collision::Material;
                }
            }
        }
        return std::nullopt;
    }

private:
    static constexpr int8_t kUnknown = -1;
    using RowRun = AxisRuns<PLAYER_HEIGHT>::Run;
    using ColumnRun = AxisRuns<PLAYER_WIDTH>::Run;

    bool solid(const RowRun& row, const ColumnRun& column) {
        if (!cached_) return solid_tile_at(tiles_, column.tile, row.tile);
        int8_t& entry = solid_[row.tile_index][column.tile_index];
        if (entry == kUnknown) entry = solid_tile_at(tiles_, column.tile, row.tile) ? 1 : 0;
        return entry == 1;
    }

    const MaterialChunk* chunk(const RowRun& row, const ColumnRun& column) {
        if (!cached_) return materials_.get_at(column.cell, row.cell);
        if (!chunk_known_[row.chunk_index][column.chunk_index]) {
            chunks_[row.chunk_index][column.chunk_index] = materials_.get_at(column.cell, row.cell);
            chunk_known_[row.chunk_index][column.chunk_index] = true;
        }
        return chunks_[row.chunk_index][column.chunk_index];
    }

    const TileMap& tiles_;
    const MaterialChunkMap& materials_;
    const AxisRuns<PLAYER_WIDTH>& columns_;
    const AxisRuns<PLAYER_HEIGHT>& rows_;
    bool cached_ = false;
    std::array<std::array<int8_t, kMaxCached>, kMaxCached> solid_;
    std::array<std::array<bool, kMaxCached>, kMaxCached> chunk_known_;
    std::array<std::array<const MaterialChunk*, kMaxCached>, kMaxCached> chunks_;
};

}  // namespace

std::optional<Collision> point_collision(double x, double y, const TileMap& tiles,
                                         const MaterialChunkMap& materials) {
    const WorldPosition point{x, y};
    const WorldTilePosition tile = point.to_world_tile_position();
    if (solid_tile_at(tiles, tile.x, tile.y)) return Collision::Tile;
    const WorldMaterialPosition cell = point.to_world_material_position();
    if (blocking_cell_in(materials.get_at(cell.x, cell.y), cell.x, cell.y)) {
        return Collision::Material;
    }
    return std::nullopt;
}

std::optional<Collision> first_collision_in_rows(double x, double y, int row_begin, int row_end,
                                                 const TileMap& tiles,
                                                 const MaterialChunkMap& materials) {
    const AxisRuns<PLAYER_WIDTH> columns(x, 0, PLAYER_WIDTH);
    const AxisRuns<PLAYER_HEIGHT> rows(y, row_begin, row_end);
    return BoxScan(tiles, materials, columns, rows).first_collision();
}

std::optional<Collision> any_colliding(double x, double y, const TileMap& world_tiles,
                                       const MaterialChunkMap& materials) {
    return first_collision_in_rows(x, y, 0, PLAYER_HEIGHT, world_tiles, materials);
}

}  // namespace duskmire
