#pragma once

#include <cstdint>

#include "engine/material.h"
#include "engine/material_chunks/dirty_grid.h"
#include "engine/material_chunks/material_chunk.h"
#include "engine/material_chunks/resolved_step_callbacks.h"
#include "engine/material_record.h"
#include "engine/positions.h"
#include "engine/tile_chunk_view.h"
#include "engine/unsafe_slice.h"
#include "engine/world_callbacks.h"

namespace duskmire {

// Whether a chunk view's operation checks its cells' indices against `cell_count`. The rules'
// cell access proves them once per cell instead where it can: a cell a rule's reach away from
// every edge of a full chunk, with all the cells it reaches, lies inside the chunk. A proven
// caller has also checked that the view's tile chunk is there and holds all its tiles.
enum class CellIndex : bool { Checked, Proven };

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
    // The step's views of the tiles and the fullness grid over this chunk, looked up once per
    // step by `make_unsafe_chunks`; none when there is none, or (for a view made on its own)
    // to be looked up on each use.
    const TileChunkView* tile_chunk = nullptr;
    const FullnessGridView* fullness_grid = nullptr;

    MaterialChunkView() = default;
    // A view over the chunk's cells; valid while the chunk stays in place.
    explicit MaterialChunkView(MaterialChunk& chunk);

    Cell cell(uint64_t x, uint64_t y) const { return at(x, y); }
    WorldMaterialPosition origin() const { return {origin_x, origin_y}; }
    WorldMaterialPosition world_position(uint64_t x, uint64_t y) const {
        return ChunkMaterialPosition{x, y}.to_world_material_position({origin_x, origin_y});
    }

    // A caller that has proved its cells in range (`CellIndex::Proven`) skips the index check
    // and the world-position check of every access.

    // The operations that record cells take the task's grid, or for proven cells of this
    // chunk its block marks (`BlockCellMarks`, which records by chunk-local cell).

    // Stores the cell exactly as given (state byte included), reports it and records it.
    template <CellIndex kIndex = CellIndex::Checked, class Marks = DirtyGrid,
              class Step = ResolvedStepCallbacks>
    void set_record(const Step& step, Marks& dirty, uint64_t x, uint64_t y,
                    Cell record) const;

    // Stores the empty cell, reports it and returns the previous cell (an empty one as
    // EMPTY_CELL). Not recorded in the dirty grid.
    template <CellIndex kIndex = CellIndex::Checked, class Step = ResolvedStepCallbacks>
    Cell take_material(const Step& step, uint64_t x, uint64_t y) const;

    // Marks a filled cell AlreadyUpdated and records it; an empty cell is left alone.
    template <CellIndex kIndex = CellIndex::Checked, class Marks = DirtyGrid>
    void mark_updated(Marks& dirty, uint64_t x, uint64_t y) const;

    // Exchanges two cells of this chunk; both moved materials come out AlreadyUpdated.
    // Reports set a, set b, change a, change b, then marks both cells. Always true.
    template <CellIndex kIndex = CellIndex::Checked, class Marks = DirtyGrid,
              class Step = ResolvedStepCallbacks>
    bool swap(const Step& step, Marks& dirty, ChunkMaterialPosition a,
              ChunkMaterialPosition b) const;

    // `set_record` of `record` at a, then `swap` of a and b (another cell): the
    // record ends at b and b's content at a. With the engine's callbacks, in one pass over the
    // two cells, with the same cells, reports and records as the two operations.
    // `kSameTagAtA`: a holds a material of the record's tag, a write the engine's callbacks
    // ignore.
    template <CellIndex kIndex = CellIndex::Checked, bool kSameTagAtA = false,
              class Marks = DirtyGrid, class Step = ResolvedStepCallbacks>
    void set_record_and_swap(const Step& step, Marks& dirty,
                             ChunkMaterialPosition a, Cell record, ChunkMaterialPosition b) const;

    // True when the cell holds a material or the step's `is_tile_free` refuses it.
    template <CellIndex kIndex = CellIndex::Checked, class Step = ResolvedStepCallbacks>
    bool is_occupied(const Step& step, uint64_t x, uint64_t y) const;

    // Stores `material` not yet updated, reports it and records it. With `require_free` an
    // occupied cell is left as it is.
    void set_material(const ResolvedStepCallbacks& step, DirtyGrid& dirty, Material material,
                      uint64_t x, uint64_t y, bool require_free) const;

    // The cell at (x, y) and its world position, checked as `kIndex` says.
    template <CellIndex kIndex = CellIndex::Checked>
    Cell& at(uint64_t x, uint64_t y) const {
        if constexpr (kIndex == CellIndex::Checked) return cells.data()[checked_index(x, y)];
        return cells.data()[y * MATERIAL_CHUNK_SIZE + x];
    }
    template <CellIndex kIndex = CellIndex::Checked>
    WorldMaterialPosition world_of(uint64_t x, uint64_t y) const {
        if constexpr (kIndex == CellIndex::Checked) return world_position(x, y);
        return {origin_x + static_cast<int64_t>(x), origin_y + static_cast<int64_t>(y)};
    }

private:
    size_t checked_index(uint64_t x, uint64_t y) const;

    // The stores of a swap of cells a and b, with `into_b` the content a had: each moved
    // material is marked AlreadyUpdated, an empty cell stays as it is. Returns b's former cell.
    template <CellIndex kIndex>
    [[gnu::always_inline]] Cell exchange(ChunkMaterialPosition a, Cell into_b,
                                         ChunkMaterialPosition b) const {
        const auto moved = [](Cell cell) {
            return cell_is_empty(cell) ? cell : cell_with_state(cell, UpdateState::AlreadyUpdated);
        };
        Cell& cell_b = at<kIndex>(b.x, b.y);
        const Cell old_b = cell_b;
        cell_b = moved(into_b);
        at<kIndex>(a.x, a.y) = moved(old_b);
        return old_b;
    }
};

// The operations run for every cell a rule moves, so they are inline.

inline MaterialChunkView::MaterialChunkView(MaterialChunk& chunk)
    : cells(chunk.cells),
      cell_count(chunk.cells.size()),
      origin_x(chunk.origin_x),
      origin_y(chunk.origin_y),
      chunk_x(chunk.chunk_x),
      chunk_y(chunk.chunk_y) {}

[[gnu::always_inline]] inline size_t MaterialChunkView::checked_index(uint64_t x,
                                                                     uint64_t y) const {
    const uint64_t index = y * MATERIAL_CHUNK_SIZE + x;
    if (index >= cell_count) [[unlikely]]
        cell_out_of_bounds({x, y});
    return index;
}

template <CellIndex kIndex, class Marks, class Step>
[[gnu::always_inline]] inline void MaterialChunkView::set_record(const Step& step,
                                                                Marks& dirty, uint64_t x,
                                                                uint64_t y, Cell record) const {
    Cell& cell = at<kIndex>(x, y);
    const Cell previous = cell;
    cell = record;
    const WorldMaterialPosition world = world_of<kIndex>(x, y);
    step.report_write(chunk_x, chunk_y, fullness_grid, origin(), x, y, previous, record);
    record_cell(dirty, world.x, world.y, x, y);
}

template <CellIndex kIndex, class Step>
inline Cell MaterialChunkView::take_material(const Step& step, uint64_t x,
                                             uint64_t y) const {
    Cell& cell = at<kIndex>(x, y);
    const Cell previous = cell;
    cell = EMPTY_CELL;
    step.report_write(chunk_x, chunk_y, fullness_grid, origin(), x, y, previous, EMPTY_CELL);
    return cell_is_empty(previous) ? EMPTY_CELL : previous;
}

template <CellIndex kIndex, class Marks>
[[gnu::always_inline]] inline void MaterialChunkView::mark_updated(Marks& dirty, uint64_t x,
                                                                  uint64_t y) const {
    Cell& cell = at<kIndex>(x, y);
    if (cell_is_empty(cell)) return;
    cell = cell_with_state(cell, UpdateState::AlreadyUpdated);
    const WorldMaterialPosition world = world_of<kIndex>(x, y);
    record_cell(dirty, world.x, world.y, x, y);
}

template <CellIndex kIndex, class Marks, class Step>
[[gnu::always_inline]] inline bool MaterialChunkView::swap(const Step& step,
                                                           Marks& dirty,
                                                           ChunkMaterialPosition a,
                                                           ChunkMaterialPosition b) const {
    const Cell old_a = at<kIndex>(a.x, a.y);
    const Cell old_b = exchange<kIndex>(a, old_a, b);
    const WorldMaterialPosition world_a = world_of<kIndex>(a.x, a.y);
    const WorldMaterialPosition world_b = world_of<kIndex>(b.x, b.y);
    step.report_swap(chunk_x, chunk_y, fullness_grid, origin(), a, old_a, b, old_b);
    // As `mark_updated`, with the cells and world positions already at hand; both moved
    // materials are AlreadyUpdated already.
    if (cell_has_material(old_b)) record_cell(dirty, world_a.x, world_a.y, a.x, a.y);
    if (cell_has_material(old_a)) record_cell(dirty, world_b.x, world_b.y, b.x, b.y);
    return true;
}

template <CellIndex kIndex, bool kSameTagAtA, class Marks, class Step>
[[gnu::always_inline]] inline void MaterialChunkView::set_record_and_swap(
    const Step& step, Marks& dirty, ChunkMaterialPosition a, Cell record,
    ChunkMaterialPosition b) const {
    if (!step.engine()) [[unlikely]] {  // other listeners see every notification of both
        set_record<kIndex>(step, dirty, a.x, a.y, record);
        swap<kIndex>(step, dirty, a, b);
        return;
    }
    const Cell old_a = at<kIndex>(a.x, a.y);
    const Cell old_b = exchange<kIndex>(a, record, b);
    const WorldMaterialPosition world_a = world_of<kIndex>(a.x, a.y);
    const WorldMaterialPosition world_b = world_of<kIndex>(b.x, b.y);
    if constexpr (!kSameTagAtA) {
        step.report_write(chunk_x, chunk_y, fullness_grid, origin(), a.x, a.y, old_a, record);
    }
    step.report_swap(chunk_x, chunk_y, fullness_grid, origin(), a, record, b, old_b);
    // `set_record` records a; the swap records b when the record holds a material (and a again
    // when b held one).
    if (cell_has_material(record)) [[likely]] {
        record_cells(dirty, {world_a.x, world_a.y, a.x, a.y}, {world_b.x, world_b.y, b.x, b.y});
    } else {
        record_cell(dirty, world_a.x, world_a.y, a.x, a.y);
    }
}

template <CellIndex kIndex, class Step>
[[gnu::always_inline]] inline bool MaterialChunkView::is_occupied(const Step& step,
                                                                  uint64_t x, uint64_t y) const {
    if (cell_has_material(at<kIndex>(x, y))) return true;
    // A proven cell is one of this chunk's own: its tile is found by index.
    if constexpr (kIndex == CellIndex::Proven) {
        return !step.is_own_tile_free(*tile_chunk, x, y);
    } else {
        const WorldMaterialPosition world = world_of<kIndex>(x, y);
        return !step.is_tile_free(tile_chunk, world.x, world.y);
    }
}

inline void MaterialChunkView::set_material(const ResolvedStepCallbacks& step, DirtyGrid& dirty,
                                            Material material, uint64_t x, uint64_t y,
                                            bool require_free) const {
    if (require_free && (is_occupied(step, x, y) || cell_has_material(cell(x, y)))) return;
    set_record(step, dirty, x, y, make_cell(material, UpdateState::NotUpdatedYet));
}

}  // namespace duskmire
