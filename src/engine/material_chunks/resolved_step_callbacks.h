#pragma once

#include <bit>
#include <cstdint>

#include "engine/fullness_grid_view.h"
#include "engine/fullness_view.h"
#include "engine/light_position.h"
#include "engine/material.h"
#include "engine/material_record.h"
#include "engine/positions.h"
#include "engine/tile_chunk_view.h"
#include "engine/tile_rules.h"
#include "engine/units.h"
#include "engine/world_callbacks.h"

namespace duskmire {

// The tile chunk over one material chunk (the same area: 128 tiles are 1024 cells), with the
// step's whole tile view for the tiles beyond it. A lookup inside the chunk is an index; one
// outside goes through the map. A chunk of none looks every tile up in the map.
struct ChunkTiles {
    const TileChunkView* chunk = nullptr;
    const UnsafeTiles* all = nullptr;
};

inline Tile* get_tile_mut(const ChunkTiles& tiles, WorldTilePosition position) {
    if (tiles.chunk != nullptr) {
        const uint64_t x = static_cast<uint64_t>(position.x - tiles.chunk->origin.x);
        const uint64_t y = static_cast<uint64_t>(position.y - tiles.chunk->origin.y);
        if (x < TILE_CHUNK_SIZE && y < TILE_CHUNK_SIZE) return tiles.chunk->tile_at(x + y * TILE_CHUNK_SIZE);
    }
    return get_tile_mut(*tiles.all, position);
}
inline const Tile* get_tile(const ChunkTiles& tiles, WorldTilePosition position) {
    return get_tile_mut(tiles, position);
}

// The step's callback table as a region task uses it, resolved once: when the table holds the
// engine's own callbacks (as `make_step_callbacks` makes them), the cell-change rule (the mask
// bookkeeping and the fullness update) and the tile-free test run inline, on the tile chunk and
// the fullness grid that the step looked up once per chunk; any other table (the tests'
// recording listeners) is called through its function pointers, every notification in the
// order the table expects.
//
// The engine's `on_material_set` does nothing, and its `on_cell_changed` reads only the tags of
// the change: a write that keeps the cell's material (a liquid rewriting its direction, a fire
// burning down) changes nothing and is not reported at all; a swap inside one light cell
// leaves its counts as they were.
//
// Made per task (or per tile action) on the pool thread that uses it; holds references only.
class ResolvedStepCallbacks {
public:
    ResolvedStepCallbacks(const StepCallbacks& table, const UnsafeTiles& tiles)
        : table_(table), tiles_(tiles), engine_(has_engine_callbacks(table)) {
        if (table.fullness != nullptr) {
            light_multiplier_ = table.fullness->light_multiplier;
            const uint64_t units = light_cell_units(light_multiplier_);
            if (units != 0 && std::has_single_bit(units)) light_shift_ = std::countr_zero(units);
        }
    }

    const StepCallbacks& table() const { return table_; }
    const UnsafeTiles& tiles() const { return tiles_; }

    // The grid of chunk (chunk_x, chunk_y) in the tick's fullness view, none without one.
    const FullnessGridView* fullness_grid(int32_t chunk_x, int32_t chunk_y) const {
        if (table_.fullness == nullptr || table_.fullness->grids.empty()) return nullptr;
        return table_.fullness->grids.get(ChunkPosition{chunk_x, chunk_y});
    }

    // One cell of chunk (chunk_x, chunk_y) went from `old_cell` to `new_cell`: `on_material_set`,
    // then `on_cell_changed`. `grid` is the chunk's fullness grid as the step looked it up, none
    // to look it up here.
    void report_write(int32_t chunk_x, int32_t chunk_y, const FullnessGridView* grid, uint64_t x,
                      uint64_t y, WorldMaterialPosition world, Cell old_cell, Cell new_cell) const {
        if (engine_) [[likely]] {
            if (same_material_tag(old_cell, new_cell)) return;
            const MaterialChange change = cell_change(old_cell, new_cell);
            if (is_mask_change(change)) count_down_mask(tiles_, world.x, world.y, change);
            if (grid == nullptr) grid = fullness_grid(chunk_x, chunk_y);
            if (grid == nullptr) return;
            const LightCellPosition light = light_cell(x, y);
            grid->apply_material_change(light.x, light.y, change);
            return;
        }
        table_.notify(tiles_, chunk_x, chunk_y, x, y, world.x, world.y, cell_change(old_cell, new_cell));
    }

    // Cells a and b of one chunk exchanged their contents (`old_a` went to b, `old_b` to a):
    // `on_material_set` for a and b, then `on_cell_changed` for a and b.
    void report_swap(int32_t chunk_x, int32_t chunk_y, const FullnessGridView* grid,
                     ChunkMaterialPosition a, WorldMaterialPosition world_a, Cell old_a,
                     ChunkMaterialPosition b, WorldMaterialPosition world_b, Cell old_b) const {
        const MaterialChange change_a = cell_change(old_a, old_b);
        const MaterialChange change_b = cell_change(old_b, old_a);
        if (engine_) [[likely]] {
            if (same_material_tag(old_a, old_b)) return;
            if (is_mask_change(change_a)) count_down_mask(tiles_, world_a.x, world_a.y, change_a);
            if (is_mask_change(change_b)) count_down_mask(tiles_, world_b.x, world_b.y, change_b);
            if (grid == nullptr) grid = fullness_grid(chunk_x, chunk_y);
            if (grid == nullptr) return;
            const LightCellPosition light_a = light_cell(a.x, a.y);
            const LightCellPosition light_b = light_cell(b.x, b.y);
            if (light_a == light_b) return;  // the two changes cancel out
            grid->apply_material_change(light_a.x, light_a.y, change_a);
            grid->apply_material_change(light_b.x, light_b.y, change_b);
            return;
        }
        table_.on_material_set(tiles_, chunk_x, chunk_y, a.x, a.y, change_a.new_material);
        table_.on_material_set(tiles_, chunk_x, chunk_y, b.x, b.y, change_b.new_material);
        table_.on_cell_changed(*table_.fullness, tiles_, chunk_x, chunk_y, a.x, a.y, world_a.x,
                               world_a.y, change_a);
        table_.on_cell_changed(*table_.fullness, tiles_, chunk_x, chunk_y, b.x, b.y, world_b.x,
                               world_b.y, change_b);
    }

    // `is_tile_free` for a world cell that lies in the given tile chunk (none when the step had
    // no tile chunk there).
    bool is_tile_free(const TileChunkView* tile_chunk, int64_t world_x, int64_t world_y) const {
        if (engine_) [[likely]] {
            return tile_allows_material(ChunkTiles{tile_chunk, &tiles_}, world_x, world_y);
        }
        return table_.is_tile_free(tiles_, world_x, world_y);
    }

    uint8_t tile_kind_at(int64_t world_x, int64_t world_y) const {
        return table_.tile_kind_at(tiles_, world_x, world_y);
    }

private:
    // Same material tag, or both empty: the engine's cell-change rule has nothing to do.
    static bool same_material_tag(Cell a, Cell b) {
        const bool empty_a = cell_is_empty(a);
        return empty_a == cell_is_empty(b) && (empty_a || cell_tag_byte(a) == cell_tag_byte(b));
    }

    // The changes the mask bookkeeping acts on start from a mask material.
    static bool is_mask_change(const MaterialChange& change) {
        return change.old_material.has_value() && is_mask(change.old_material.value().tag);
    }

    LightCellPosition light_cell(uint64_t x, uint64_t y) const {
        if (light_shift_ >= 0) [[likely]] {
            return {(x * MATERIAL_CELL_SIZE) >> light_shift_, (y * MATERIAL_CELL_SIZE) >> light_shift_};
        }
        return light_cell_position(x, y, light_multiplier_);  // fatal for an unusable multiplier
    }

    const StepCallbacks& table_;
    const UnsafeTiles& tiles_;
    bool engine_ = false;
    uint64_t light_multiplier_ = 1;
    int light_shift_ = -1;  // the light-cell conversion as a shift, -1 when it is none
};

}  // namespace duskmire
