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

// Blocking by a cell's tag byte; tags past the table (never stored) do not block.
constexpr std::array<bool, 256> kBlockingTags = [] {
    std::array<bool, 256> table{};
    for (int tag = 0; tag < MATERIAL_TAG_COUNT; ++tag) {
        table[tag] = blocks_player(static_cast<MaterialTag>(tag));
    }
    return table;
}();

// floor(v) as a saturated integer, without a library call in the usual range.
inline int64_t floor_saturated(double v) {
    if (!(v > -0x1p62 && v < 0x1p62)) return saturating_floor<int64_t>(v);
    const auto truncated = static_cast<int64_t>(v);
    return v < static_cast<double>(truncated) ? truncated - 1 : truncated;
}

// The sample offsets of one axis, begin to end, merged into runs of offsets that fall into
// the same tile and the same cell: every point of a run answers alike. Runs also carry the
// number of their tile and of their material chunk among the distinct ones along the axis,
// so that each tile and each chunk is looked up once per box.
template <int N>
struct AxisRuns {
    struct Run {
        int64_t tile;
        int64_t cell;
        int tile_index;
        int chunk_index;
    };
    std::array<Run, N> runs;  // the first `count` are set
    int count = 0;
    int tile_count = 0;
    int chunk_count = 0;

    AxisRuns(double origin, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            // The same arithmetic as testing the point (origin + i) on its own.
            const double v = origin + static_cast<double>(i);
            const int64_t tile = floor_saturated(v * 0.03125);
            const int64_t cell = floor_saturated(v * 0.25);
            if (count == 0) {
                runs[0] = {tile, cell, 0, 0};
                count = tile_count = chunk_count = 1;
                continue;
            }
            const Run& last = runs[count - 1];
            if (last.tile == tile && last.cell == cell) continue;
            tile_count += last.tile != tile ? 1 : 0;
            chunk_count += (last.cell >> 10) != (cell >> 10) ? 1 : 0;
            runs[count++] = {tile, cell, tile_count - 1, chunk_count - 1};
        }
    }
};

using ColumnRuns = AxisRuns<PLAYER_WIDTH>;
using RowRuns = AxisRuns<PLAYER_HEIGHT>;

// Scans the row runs top to bottom and within each the column runs left to right. The tiles
// of a tile row and the chunks of a chunk row are looked up when the scan enters that row.
class BoxScan {
public:
    BoxScan(const TileMap& tiles, const MaterialChunkMap& materials, const ColumnRuns& columns)
        : tiles_(tiles), materials_(materials), columns_(columns) {
        // First column run of each distinct tile and chunk: where their lookups start.
        for (int c = 0; c < columns.count; ++c) {
            tile_column_[columns.runs[c].tile_index] = columns.runs[c].tile;
            chunk_column_[columns.runs[c].chunk_index] = columns.runs[c].cell;
        }
    }

    std::optional<Collision> first_collision(const RowRuns& rows) {
        int tile_row = -1;
        int chunk_row = -1;
        for (int r = 0; r < rows.count; ++r) {
            const RowRuns::Run& row = rows.runs[r];
            if (row.tile_index != tile_row) {
                tile_row = row.tile_index;
                enter_tile_row(row.tile);
            }
            if (row.chunk_index != chunk_row) {
                chunk_row = row.chunk_index;
                enter_chunk_row(row.cell);
            }
            if (const auto hit = scan_row(row.cell)) return hit;
        }
        return std::nullopt;
    }

private:
    void enter_tile_row(int64_t tile_y) {
        for (int t = 0; t < columns_.tile_count; ++t) {
            solid_[t] = solid_tile_at(tiles_, tile_column_[t], tile_y);
        }
    }

    void enter_chunk_row(int64_t cell_y) {
        for (int k = 0; k < columns_.chunk_count; ++k) {
            chunks_[k] = materials_.get_at(chunk_column_[k], cell_y);
        }
    }

    std::optional<Collision> scan_row(int64_t cell_y) {
        // The row's cells in each chunk of the row, or none.
        for (int k = 0; k < columns_.chunk_count; ++k) {
            row_cells_[k] = nullptr;
            const MaterialChunk* chunk = chunks_[k];
            uint64_t ly = 0;
            if (chunk == nullptr ||
                !local_offset(cell_y, chunk->origin_y, MATERIAL_CHUNK_SIZE, ly) ||
                (ly + 1) * MATERIAL_CHUNK_SIZE > chunk->cells.size()) {
                continue;
            }
            row_cells_[k] = chunk->cells.data() + ly * MATERIAL_CHUNK_SIZE;
            row_origin_x_[k] = chunk->origin_x;
        }
        for (int c = 0; c < columns_.count; ++c) {
            const ColumnRuns::Run& column = columns_.runs[c];
            if (solid_[column.tile_index]) return Collision::Tile;
            const Cell* cells = row_cells_[column.chunk_index];
            uint64_t lx = 0;
            if (cells == nullptr ||
                !local_offset(column.cell, row_origin_x_[column.chunk_index],
                              MATERIAL_CHUNK_SIZE, lx)) {
                continue;
            }
            const Cell cell = cells[lx];
            if (cell_has_material(cell) && kBlockingTags[cell_tag_byte(cell)]) {
                return Collision::Material;
            }
        }
        return std::nullopt;
    }

    const TileMap& tiles_;
    const MaterialChunkMap& materials_;
    const ColumnRuns& columns_;
    // Per distinct tile or chunk of the columns (at most one per column).
    std::array<int64_t, PLAYER_WIDTH> tile_column_;
    std::array<int64_t, PLAYER_WIDTH> chunk_column_;
    std::array<bool, PLAYER_WIDTH> solid_;  // of the current tile row
    std::array<const MaterialChunk*, PLAYER_WIDTH> chunks_;  // of the current chunk row
    std::array<const Cell*, PLAYER_WIDTH> row_cells_;       // of the current cell row
    std::array<int64_t, PLAYER_WIDTH> row_origin_x_;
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
    const ColumnRuns columns(x, 0, PLAYER_WIDTH);
    const RowRuns rows(y, row_begin, row_end);
    return BoxScan(tiles, materials, columns).first_collision(rows);
}

std::optional<Collision> any_colliding(double x, double y, const TileMap& world_tiles,
                                       const MaterialChunkMap& materials) {
    return first_collision_in_rows(x, y, 0, PLAYER_HEIGHT, world_tiles, materials);
}

}  // namespace duskmire
