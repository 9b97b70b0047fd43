/*
 * Stores a chunk's light cells in one flat row-by-row array, updated in place by material changes
 * or through a view onto the same storage.
 */
#include "engine/fullness_grid.h"

#include <string>

#include "platform/fatal.h"

namespace duskmire {
namespace {

[[noreturn]] void light_cell_out_of_bounds(uint64_t count, uint64_t index) {
    fatal("index out of bounds: the len is " + std::to_string(count) + " but the index is " +
          std::to_string(index));
}

}  // namespace

// `side * side` reads the parameter; the member of that name is initialised after `cells`.
FullnessGrid::FullnessGrid(uint64_t side, int32_t chunk_x, int32_t chunk_y)
    : cells(side * side), side(side), chunk_x(chunk_x), chunk_y(chunk_y) {}

const FullnessCell& FullnessGrid::cell(uint64_t index) const {
    if (index >= cells.size()) [[unlikely]]
        light_cell_out_of_bounds(cells.size(), index);
    return cells[index];
}

void FullnessGrid::apply_material_change(uint64_t x, uint64_t y, const MaterialChange& change) {
    // With side 256, (3, 2) is index 515. Keep x below `side`: a larger x can pass the index check
    // and hit a later row.
    const uint64_t index = y * side + x;
    ::duskmire::apply_material_change(
        [&]() -> FullnessCell& {
            // Reached only when the change writes, so swapping Sand1 for Sand2 never checks the
            // index.
            if (index >= cells.size()) [[unlikely]]
                light_cell_out_of_bounds(cells.size(), index);
            return cells[index];
        },
        change);
}

FullnessGridView FullnessGrid::view() {
    return FullnessGridView{UnsafeSlice<FullnessCell>(cells), cells.size(), side, chunk_x,
                            chunk_y};
}

}  // namespace duskmire
