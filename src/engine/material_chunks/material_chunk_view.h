#pragma once

#include <cstdint>

#include "engine/material.h"
#include "engine/material_chunks/dirty_grid.h"
#include "engine/material_chunks/material_chunk.h"
#include "engine/material_record.h"
#include "engine/positions.h"
#include "engine/tile_chunk_view.h"
#include "engine/unsafe_slice.h"
#include "engine/world_callbacks.h"

namespace duskmire {

// The material step's unchecked view of one chunk's cells, shared by the pool's workers.
// It has no regions: tasks record what they touch in their own dirty grids. Every write is
// reported through the step table and, where stated, recorded in the task's dirty grid.
// Positions are chunk-local; an index past `cell_count` is fatal.
struct MaterialChunkView {
    UnsafeSlice<Cell> cells;
    size_t cell_count = 0;
    int64_t origin_x = 0;
    int64_t origin_y = 0;
    int32_t chunk_x = 0;
    int32_t chunk_y = 0;

    MaterialChunkView() = default;
    // A view over the chunk's cells; valid while the chunk stays in place.
    explicit MaterialChunkView(MaterialChunk& chunk);

    Cell cell(uint64_t x, uint64_t y) const { return cells.get(checked_index(x, y)); }
    WorldMaterialPosition world_position(uint64_t x, uint64_t y) const {
        return ChunkMaterialPosition{x, y}.to_world_material_position({origin_x, origin_y});
    }

    // Stores the cell exactly as given (state byte included), reports it and records it.
    void set_record(const StepCallbacks& table, const UnsafeTiles& tiles, DirtyGrid& dirty,
                    uint64_t x, uint64_t y, Cell record) const;

    // Stores the empty cell, reports it and returns the previous cell (an empty one as
    // EMPTY_CELL). Not recorded in the dirty grid.
    Cell take_material(const StepCallbacks& table, const UnsafeTiles& tiles, uint64_t x,
                       uint64_t y) const;

    // Marks a filled cell AlreadyUpdated and records it; an empty cell is left alone.
    void mark_updated(DirtyGrid& dirty, uint64_t x, uint64_t y) const;

    // Exchanges two cells of this chunk; both moved materials come out AlreadyUpdated.
    // Reports set a, set b, change a, change b, then marks both cells. Always true.
    bool swap(const StepCallbacks& table, const UnsafeTiles& tiles, DirtyGrid& dirty,
              ChunkMaterialPosition a, ChunkMaterialPosition b) const;

    // True when the cell holds a material or the step's `is_tile_free` refuses it.
    bool is_occupied(const StepCallbacks& table, const UnsafeTiles& tiles, uint64_t x,
                     uint64_t y) const;

    // Stores `material` not yet updated, reports it and records it. With `require_free` an
    // occupied cell is left as it is.
    void set_material(const StepCallbacks& table, const UnsafeTiles& tiles, DirtyGrid& dirty,
                      Material material, uint64_t x, uint64_t y, bool require_free) const;

private:
    size_t checked_index(uint64_t x, uint64_t y) const;
    void notify(const StepCallbacks& table, const UnsafeTiles& tiles, uint64_t x, uint64_t y,
                OptionalMaterial old_material, OptionalMaterial new_material) const;
};

// The operations run for every cell a rule moves, so they are inline.

inline MaterialChunkView::MaterialChunkView(MaterialChunk& chunk)
    : cells(chunk.cells),
      cell_count(chunk.cells.size()),
      origin_x(chunk.origin_x),
      origin_y(chunk.origin_y),
      chunk_x(chunk.chunk_x),
      chunk_y(chunk.chunk_y) {}

inline size_t MaterialChunkView::checked_index(uint64_t x, uint64_t y) const {
    const uint64_t index = y * MATERIAL_CHUNK_SIZE + x;
    if (index >= cell_count) [[unlikely]]
        cell_out_of_bounds({x, y});
    return index;
}

inline void MaterialChunkView::notify(const StepCallbacks& table, const UnsafeTiles& tiles,
                                      uint64_t x, uint64_t y, OptionalMaterial old_material,
                                      OptionalMaterial new_material) const {
    const WorldMaterialPosition world = world_position(x, y);
    table.notify(tiles, chunk_x, chunk_y, x, y, world.x, world.y, {old_material, new_material});
}

inline void MaterialChunkView::set_record(const StepCallbacks& table, const UnsafeTiles& tiles,
                                          DirtyGrid& dirty, uint64_t x, uint64_t y,
                                          Cell record) const {
    Cell& cell = cells.get_mut(checked_index(x, y));
    const Cell previous = cell;
    cell = record;
    const WorldMaterialPosition world = world_position(x, y);
    table.notify(tiles, chunk_x, chunk_y, x, y, world.x, world.y, cell_change(previous, record));
    dirty.mark(world.x, world.y);
}

inline Cell MaterialChunkView::take_material(const StepCallbacks& table, const UnsafeTiles& tiles,
                                             uint64_t x, uint64_t y) const {
    Cell& cell = cells.get_mut(checked_index(x, y));
    const Cell previous = cell;
    cell = EMPTY_CELL;
    const WorldMaterialPosition world = world_position(x, y);
    table.notify(tiles, chunk_x, chunk_y, x, y, world.x, world.y, cell_change(previous, EMPTY_CELL));
    return cell_is_empty(previous) ? EMPTY_CELL : previous;
}

inline void MaterialChunkView::mark_updated(DirtyGrid& dirty, uint64_t x, uint64_t y) const {
    Cell& cell = cells.get_mut(checked_index(x, y));
    if (cell_is_empty(cell)) return;
    cell = cell_with_state(cell, UpdateState::AlreadyUpdated);
    const WorldMaterialPosition world = world_position(x, y);
    dirty.mark(world.x, world.y);
}

inline bool MaterialChunkView::swap(const StepCallbacks& table, const UnsafeTiles& tiles,
                                    DirtyGrid& dirty, ChunkMaterialPosition a,
                                    ChunkMaterialPosition b) const {
    const size_t index_a = checked_index(a.x, a.y);
    const size_t index_b = checked_index(b.x, b.y);
    const Cell old_a = cells.get(index_a);
    const Cell old_b = cells.get(index_b);
    const auto moved = [](Cell cell) {
        return cell_is_empty(cell) ? cell : cell_with_state(cell, UpdateState::AlreadyUpdated);
    };
    cells.write(index_b, moved(old_a));
    cells.write(index_a, moved(old_b));

    const WorldMaterialPosition world_a = world_position(a.x, a.y);
    const WorldMaterialPosition world_b = world_position(b.x, b.y);
    const MaterialChange change_a = cell_change(old_a, old_b);
    const MaterialChange change_b = cell_change(old_b, old_a);
    table.on_material_set(tiles, chunk_x, chunk_y, a.x, a.y, change_a.new_material);
    table.on_material_set(tiles, chunk_x, chunk_y, b.x, b.y, change_b.new_material);
    table.on_cell_changed(*table.fullness, tiles, chunk_x, chunk_y, a.x, a.y, world_a.x, world_a.y,
                          change_a);
    table.on_cell_changed(*table.fullness, tiles, chunk_x, chunk_y, b.x, b.y, world_b.x, world_b.y,
                          change_b);
    // As `mark_updated`, with the indices and world positions already at hand.
    const auto mark = [&](size_t index, WorldMaterialPosition world) {
        Cell& cell = cells.get_mut(index);
        if (cell_is_empty(cell)) return;
        cell = cell_with_state(cell, UpdateState::AlreadyUpdated);
        dirty.mark(world.x, world.y);
    };
    mark(index_a, world_a);
    mark(index_b, world_b);
    return true;
}

inline bool MaterialChunkView::is_occupied(const StepCallbacks& table, const UnsafeTiles& tiles,
                                           uint64_t x, uint64_t y) const {
    if (cell_has_material(cell(x, y))) return true;
    const WorldMaterialPosition world = world_position(x, y);
    return !table.is_tile_free(tiles, world.x, world.y);
}

inline void MaterialChunkView::set_material(const StepCallbacks& table, const UnsafeTiles& tiles,
                                            DirtyGrid& dirty, Material material, uint64_t x,
                                            uint64_t y, bool require_free) const {
    if (require_free && (is_occupied(table, tiles, x, y) || cell_has_material(cell(x, y)))) {
        return;
    }
    set_record(table, tiles, dirty, x, y, make_cell(material, UpdateState::NotUpdatedYet));
}

}  // namespace duskmire
