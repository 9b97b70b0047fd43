/*
 * Carries out the material step's cell operations on a view of one chunk: write, take, swap, mark
 * and test for occupancy. A write stores the cell first, then reports the old and new material
 * through the callback table, and mostly ends by marking the cell's world position in the caller's
 * dirty grid. Positions come in chunk-local and are turned into world positions for the callbacks
 * and the grid.
 */
#include "engine/material_chunks/material_chunk_view.h"

#include "platform/fatal.h"

namespace duskmire {

MaterialChunkView::MaterialChunkView(MaterialChunk& chunk)
    : cells(chunk.cells),
      cell_count(chunk.cells.size()),
      origin_x(chunk.origin_x),
      origin_y(chunk.origin_y),
      chunk_x(chunk.chunk_x),
      chunk_y(chunk.chunk_y) {}

size_t MaterialChunkView::checked_index(uint64_t x, uint64_t y) const {
    const uint64_t index = y * MATERIAL_CHUNK_SIZE + x;
    if (index >= cell_count) [[unlikely]] {
        fatal("get_material called with out of bounds position: " +
              to_string(ChunkMaterialPosition{x, y}));
    }
    return index;
}

void MaterialChunkView::notify(const StepCallbacks& table, const UnsafeTiles& tiles, uint64_t x,
                               uint64_t y, OptionalMaterial old_material,
                               OptionalMaterial new_material) const {
    const WorldMaterialPosition world = world_position(x, y);
    table.notify(tiles, chunk_x, chunk_y, x, y, world.x, world.y, {old_material, new_material});
}

void MaterialChunkView::set_record(const StepCallbacks& table, const UnsafeTiles& tiles,
                                   DirtyGrid& dirty, uint64_t x, uint64_t y, Cell record) const {
    Cell& cell = cells.get_mut(checked_index(x, y));
    // A copy, since the reference shows the new record once the store is done, and the report
    // needs the old material.
    const Cell previous = cell;
    cell = record;
    notify(table, tiles, x, y, cell_optional_material(previous), cell_optional_material(record));
    const WorldMaterialPosition world = world_position(x, y);
    dirty.mark(world.x, world.y);
}

// Leaves the dirty grid alone, so a caller that wants the emptied cell recorded must mark it
// itself.
Cell MaterialChunkView::take_material(const StepCallbacks& table, const UnsafeTiles& tiles,
                                      uint64_t x, uint64_t y) const {
    Cell& cell = cells.get_mut(checked_index(x, y));
    const Cell previous = cell;
    cell = EMPTY_CELL;
    notify(table, tiles, x, y, cell_optional_material(previous), OptionalMaterial::none());
    // An empty cell can still hold bytes of its former material, because the chunk's own
    // take_material changes only the state byte; callers get the plain EMPTY_CELL instead.
    return cell_is_empty(previous) ? EMPTY_CELL : previous;
}

void MaterialChunkView::mark_updated(DirtyGrid& dirty, uint64_t x, uint64_t y) const {
    Cell& cell = cells.get_mut(checked_index(x, y));
    // Emptiness is itself a state byte, so writing AlreadyUpdated here would turn an empty cell
    // into a filled one.
    if (cell_is_empty(cell)) return;
    cell = cell_with_state(cell, UpdateState::AlreadyUpdated);
    const WorldMaterialPosition world = world_position(x, y);
    dirty.mark(world.x, world.y);
}

bool MaterialChunkView::swap(const StepCallbacks& table, const UnsafeTiles& tiles,
                             DirtyGrid& dirty, ChunkMaterialPosition a,
                             ChunkMaterialPosition b) const {
    const size_t index_a = checked_index(a.x, a.y);
    const size_t index_b = checked_index(b.x, b.y);
    // Both cells are read before either is written; otherwise the second store would copy back
    // what the first had just put there.
    const Cell old_a = cells.get(index_a);
    const Cell old_b = cells.get(index_b);
    const auto moved = [](Cell cell) {
        return cell_is_empty(cell) ? cell : cell_with_state(cell, UpdateState::AlreadyUpdated);
    };
    cells.write(index_b, moved(old_a));
    cells.write(index_a, moved(old_b));

    const WorldMaterialPosition world_a = world_position(a.x, a.y);
    const WorldMaterialPosition world_b = world_position(b.x, b.y);
    const OptionalMaterial material_a = cell_optional_material(old_a);
    const OptionalMaterial material_b = cell_optional_material(old_b);
    // Both stores are done before the first report, so listeners see the finished swap.
    table.on_material_set(tiles, chunk_x, chunk_y, a.x, a.y, material_b);
    table.on_material_set(tiles, chunk_x, chunk_y, b.x, b.y, material_a);
    table.on_cell_changed(*table.fullness, tiles, chunk_x, chunk_y, a.x, a.y, world_a.x,
                          world_a.y, {material_a, material_b});
    table.on_cell_changed(*table.fullness, tiles, chunk_x, chunk_y, b.x, b.y, world_b.x,
                          world_b.y, {material_b, material_a});
    // Marks only cells that now hold a material: when a filled a falls into an empty b, b is
    // recorded and a is not.
    mark_updated(dirty, a.x, a.y);
    mark_updated(dirty, b.x, b.y);
    return true;
}

bool MaterialChunkView::is_occupied(const StepCallbacks& table, const UnsafeTiles& tiles,
                                    uint64_t x, uint64_t y) const {
    if (cell_has_material(cell(x, y))) return true;
    const WorldMaterialPosition world = world_position(x, y);
    return !table.is_tile_free(tiles, world.x, world.y);
}

void MaterialChunkView::set_material(const StepCallbacks& table, const UnsafeTiles& tiles,
                                     DirtyGrid& dirty, Material material, uint64_t x, uint64_t y,
                                     bool require_free) const {
    // The cell is read again after the tile query inside is_occupied, so a material stored during
    // that query also blocks the write.
    if (require_free && (is_occupied(table, tiles, x, y) || cell_has_material(cell(x, y)))) {
        return;
    }
    set_record(table, tiles, dirty, x, y, make_cell(material, UpdateState::NotUpdatedYet));
}

}  // namespace duskmire
