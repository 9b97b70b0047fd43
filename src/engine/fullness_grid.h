#pragma once

#include <cstdint>
#include <vector>

#include "engine/fullness_cell.h"
#include "engine/fullness_grid_view.h"
#include "engine/material.h"

namespace duskmire {

// The fullness of one chunk at lighting resolution: `side` by `side` light cells, row by row
// (index y·side + x). Made zeroed together with its chunk's empty material chunk and from then
// on changed only by reported cell changes, never recounted.
struct FullnessGrid {
    std::vector<FullnessCell> cells;
    uint64_t side = 0;  // light cells per edge: 128 per light multiplier
    int32_t chunk_x = 0;
    int32_t chunk_y = 0;

    FullnessGrid(uint64_t side, int32_t chunk_x, int32_t chunk_y);

    uint64_t cell_count() const { return cells.size(); }

    // The light cell at `index`; an index past the grid is fatal.
    const FullnessCell& cell(uint64_t index) const;

    // Applies one material cell's change to light cell (x, y).
    void apply_material_change(uint64_t x, uint64_t y, const MaterialChange& change);

    // A view for the pool's tasks over this grid's cells; valid while the grid neither moves
    // its cells nor is used otherwise.
    FullnessGridView view();
};

}  // namespace duskmire
