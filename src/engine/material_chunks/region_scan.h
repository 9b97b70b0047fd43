#pragma once

#include <cstdint>

#include "engine/material.h"
#include "engine/material_chunks/cell_search.h"
#include "engine/material_chunks/update_cell.h"
#include "engine/material_chunks/update_region.h"
#include "engine/material_record.h"
#include "engine/units.h"

namespace duskmire {

// A dirty rectangle grown by two cells on every side, so that the cells next to the changes
// (an emptied cell's neighbours above and beside it) run too. A bound that would leave the
// chunk stays where it is: 0 and 1 stay, 1022 and 1023 stay.
struct ScanRectangle {
    uint64_t min_x = 0;
    uint64_t min_y = 0;
    uint64_t max_x = 0;
    uint64_t max_y = 0;
    friend constexpr bool operator==(const ScanRectangle&, const ScanRectangle&) = default;
};

constexpr ScanRectangle grow_rectangle(const UpdateRegion& region) {
    constexpr uint64_t kGrowth = 2;
    const auto grow_down = [](uint64_t v) { return v < kGrowth ? v : v - kGrowth; };
    const auto grow_up = [](uint64_t v) {
        return v + kGrowth >= static_cast<uint64_t>(MATERIAL_CHUNK_SIZE) ? v : v + kGrowth;
    };
    return {grow_down(region.min_x), grow_down(region.min_y), grow_up(region.max_x),
            grow_up(region.max_y)};
}

// Asks for the cells [from, to) of a row to be brought into the cache while the row below
// runs: rows lie 4 KB apart, beyond what the processor's own prefetching guesses.
inline void prefetch_row(const Cell* row, uint64_t from, uint64_t to) {
#if defined(__GNUC__)
    constexpr uint64_t kCellsPerLine = 64 / sizeof(Cell);
    for (uint64_t x = from; x < to; x += kCellsPerLine) __builtin_prefetch(row + x);
    __builtin_prefetch(row + to - 1);
#else
    (void)row, (void)from, (void)to;
#endif
}

// Runs the cell rules over a region's grown dirty rectangle: rows from the bottom up, the
// bottom row left to right when `parity` is 1 (else right to left) and every row above in the
// other direction of the row below it. Each cell is read when the scan reaches it, so a
// material a rule moved further along the scan (marked AlreadyUpdated) is not run twice: the
// search for the next cell to run starts afresh after every rule. Returns the number of cells
// run (stone and mask cells count, though they have no rule).
template <class Access>
uint32_t update_region(Access& access, uint32_t tick, const UpdateRegion& region, uint8_t parity) {
    const ScanRectangle rect = grow_rectangle(region);
    if (rect.min_y > rect.max_y || rect.min_x > rect.max_x) return 0;
    uint32_t cells_run = 0;
    const Cell* const cells = access.scan_cells(rect.max_x, rect.max_y);
    const uint64_t end_x = rect.max_x + 1;
    bool left_to_right = parity == 1;
    for (uint64_t y = rect.max_y + 1; y-- > rect.min_y;) {
        // The cells of the row whose rules reach only the own chunk: most of them, unless the
        // row lies at the chunk's top or bottom edge. Found once per row rather than per cell.
        CellSpan own_chunk;
        if constexpr (HasOwnChunkCells<Access>) {
            own_chunk = access.own_chunk_columns(y).within({rect.min_x, end_x});
        }
        const Cell* const row = cells + y * MATERIAL_CHUNK_SIZE;
        if (y > rect.min_y) prefetch_row(row - MATERIAL_CHUNK_SIZE, rect.min_x, end_x);
        if (left_to_right) {
            for (uint64_t x = first_not_updated(row, rect.min_x, end_x); x < end_x;) {
                const uint64_t ran = update_cells<1>(access, row, x, y, own_chunk, tick);
                cells_run += static_cast<uint32_t>(ran);
                x = first_not_updated(row, x + ran, end_x);
            }
        } else {
            for (uint64_t end = last_not_updated_end(row, rect.min_x, end_x); end > rect.min_x;) {
                const uint64_t ran = update_cells<-1>(access, row, end - 1, y, own_chunk, tick);
                cells_run += static_cast<uint32_t>(ran);
                end = last_not_updated_end(row, rect.min_x, end - ran);
            }
        }
        left_to_right = !left_to_right;
    }
    return cells_run;
}

}  // namespace duskmire
