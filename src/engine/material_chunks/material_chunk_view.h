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

}  // namespace duskmire
