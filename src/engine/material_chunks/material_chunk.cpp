/*
 * Changes a chunk one cell at a time and keeps its update regions in line with the cells. Both
 * writers turn the position into a checked index, copy the old cell, store the new one and report
 * the old and new material through the callbacks. Every completed write also goes through
 * widen_region, which activates the region holding the cell so that the step visits it.
 */
#include "engine/material_chunks/material_chunk.h"

#include <string>

#include "engine/world_callbacks.h"
#include "platform/fatal.h"

namespace duskmire {

MaterialChunk::MaterialChunk(int32_t chunk_x, int32_t chunk_y)
    : cells(CELLS_PER_CHUNK, EMPTY_CELL),
      regions(REGIONS_PER_CHUNK),
      origin_x(int64_t{chunk_x} * MATERIAL_CHUNK_SIZE),
      origin_y(int64_t{chunk_y} * MATERIAL_CHUNK_SIZE),
      chunk_x(chunk_x),
      chunk_y(chunk_y) {
    // Regions lie row by row: with 16 in a row, region 35 gets column 3 and row 2.
    for (size_t i = 0; i < regions.size(); ++i) {
        regions[i].col = i % REGIONS_PER_ROW;
        regions[i].row = i / REGIONS_PER_ROW;
    }
}

void cell_out_of_bounds(ChunkMaterialPosition position) {
    fatal("get_material called with out of bounds position: " + to_string(position));
}

size_t MaterialChunk::checked_index(ChunkMaterialPosition position) const {
    // Only the combined index is tested, so x must be below 1024 to name a cell of its own row:
    // (1024, 0) gives 1024, the index of (0, 1).
    const uint64_t index = position.y * MATERIAL_CHUNK_SIZE + position.x;
    if (index >= cells.size()) cell_out_of_bounds(position);
    return index;
}

void MaterialChunk::set_material(const WorldCallbacks& callbacks, Material material,
                                 ChunkMaterialPosition position, bool require_free) {
    const size_t index = checked_index(position);
    if (require_free) {
        if (cell_has_material(cells[index])) return;
        const WorldMaterialPosition world = position.to_world_material_position(origin());
        if (!callbacks.is_tile_free(world.x, world.y)) return;
        // The blockers may have written cells meanwhile.
        if (cell_has_material(cells[index])) return;
    }
    const Cell previous = cells[index];
    cells[index] = make_cell(material, UpdateState::NotUpdatedYet);

    // The callbacks run after the store, so a listener that reads the cell finds the new material.
    callbacks.on_material_set(chunk_x, chunk_y, position.x, position.y, material);
    const WorldMaterialPosition world = position.to_world_material_position(origin());
    callbacks.on_cell_changed(chunk_x, chunk_y, position.x, position.y, world.x, world.y,
                              {cell_optional_material(previous), material});
    // A refused placement has returned by now, so it activates nothing.
    widen_region(position.x, position.y);
}

std::optional<MaterialRecord> MaterialChunk::take_material(const WorldCallbacks& callbacks,
                                                           ChunkMaterialPosition position) {
    const size_t index = checked_index(position);
    const Cell previous = cells[index];
    cells[index] = cell_emptied(previous);
    // The emptied cell activates its region, so that what rests on it falls next step.
    widen_region(position.x, position.y);

    callbacks.on_material_set(chunk_x, chunk_y, position.x, position.y, OptionalMaterial::none());
    const WorldMaterialPosition world = position.to_world_material_position(origin());
    callbacks.on_cell_changed(chunk_x, chunk_y, position.x, position.y, world.x, world.y,
                              {cell_optional_material(previous), OptionalMaterial::none()});
    return cell_record(previous);
}

void MaterialChunk::widen_region(uint64_t x, uint64_t y) {
    if (regions_per_row == 0) fatal("attempt to calculate the remainder with a divisor of zero");
    // Regions are 64 cells a side: cell (130, 70) gives 16 * 1 + 2 = 18. The remainder keeps the
    // column inside the row, while a y of 1024 gives at least 256 and fails the check below.
    const uint64_t index =
        regions_per_row * (y / UPDATE_REGION_SIZE) + (x / UPDATE_REGION_SIZE) % regions_per_row;
    if (index >= regions.size()) {
        fatal("index out of bounds: the len is " + std::to_string(regions.size()) +
              " but the index is " + std::to_string(index));
    }
    regions[index].include(x, y);
    // Without its bit in maybe_active the region would be widened but not visited by the step.
    note_active(index);
}

}  // namespace duskmire
