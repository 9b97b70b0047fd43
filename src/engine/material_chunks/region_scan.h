#pragma once

#include <cstdint>

#include "engine/material.h"
#include "engine/material_chunks/cell_search.h"
#include "engine/material_chunks/cell_span.h"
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

// The next cell to run in the scan's direction `kStep` (1 or -1) from x on (x included) within
// `cells`: the first cell not yet updated, or the end of the search (`cells.end` searching
// right, `cells.first` - 1 searching left) when there is none.
template <int kStep>
[[gnu::always_inline]] inline uint64_t next_to_run(const Cell* row, uint64_t x, CellSpan cells) {
    if constexpr (kStep > 0) {
        return first_not_updated(row, x, cells.end);
    } else {
        return last_not_updated_end(row, cells.first, x + 1) - 1;
    }
}

// The search's end in direction `kStep` for `cells`.
template <int kStep>
constexpr uint64_t search_stop(CellSpan cells) {
    return kStep > 0 ? cells.end : cells.first - 1;
}

// Runs the cells of `cells` in row y in the direction `kStep`, each through the access itself,
// which finds per cell whether its rule reaches only the own chunk. Returns the cells run.
template <int kStep, class Access>
uint64_t scan_cells_near_edge(Access& access, const Cell* row, uint64_t y, CellSpan cells,
                              uint32_t tick) {
    const uint64_t stop = search_stop<kStep>(cells);
    uint64_t run = 0;
    for (uint64_t x = next_to_run<kStep>(row, kStep > 0 ? cells.first : cells.end - 1, cells);
         x != stop; x = next_to_run<kStep>(row, x + static_cast<uint64_t>(kStep), cells)) {
        update_cell(access, x, y, row[x], tick, false);
        ++run;
    }
    return run;
}

// Runs the cells of `cells` in row y in the direction `kStep`, where every rule reaches only
// the own chunk. Returns the cells run.
template <int kStep, class Access>
uint64_t scan_own_cells(Access& access, const Cell* row, uint64_t y, CellSpan cells,
                        uint32_t tick) {
    const uint64_t stop = search_stop<kStep>(cells);
    uint64_t run = 0;
    for (uint64_t x = next_to_run<kStep>(row, kStep > 0 ? cells.first : cells.end - 1, cells);
         x != stop;) {
        const uint64_t ran = update_own_cells<kStep>(access, row, x, y, stop, tick);
        run += ran;
        x = next_to_run<kStep>(row, x + static_cast<uint64_t>(kStep) * ran, cells);
    }
    return run;
}

// Runs row y's cells `cells` in the direction `kStep`, of which `own` (inside `cells`, or none)
// are those whose rules reach only the own chunk: most of them, unless the row lies at the
// chunk's top or bottom edge or the rectangle at its left or right edge. The cells before,
// inside and after `own` run in that order, each part by its own loop. Returns the cells run.
template <int kStep, class Access>
uint64_t scan_row(Access& access, const Cell* row, uint64_t y, CellSpan cells, CellSpan own,
                  uint32_t tick) {
    if constexpr (HasOwnChunkCells<Access>) {
        if (own.first == cells.first && own.end == cells.end) [[likely]] {
            return scan_own_cells<kStep>(access, row, y, cells, tick);
        }
        if (own.first < own.end) {
            const CellSpan before{cells.first, own.first};
            const CellSpan after{own.end, cells.end};
            const CellSpan first = kStep > 0 ? before : after;
            const CellSpan last = kStep > 0 ? after : before;
            uint64_t run = 0;
            if (first.first < first.end) {
                run += scan_cells_near_edge<kStep>(access, row, y, first, tick);
            }
            run += scan_own_cells<kStep>(access, row, y, own, tick);
            if (last.first < last.end) {
                run += scan_cells_near_edge<kStep>(access, row, y, last, tick);
            }
            return run;
        }
    }
    return scan_cells_near_edge<kStep>(access, row, y, cells, tick);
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
    uint64_t cells_run = 0;
    const Cell* const cells = access.scan_cells(rect.max_x, rect.max_y);
    const CellSpan columns{rect.min_x, rect.max_x + 1};
    bool left_to_right = parity == 1;
    for (uint64_t y = rect.max_y + 1; y-- > rect.min_y;) {
        CellSpan own;
        if constexpr (HasOwnChunkCells<Access>) own = access.own_chunk_columns(y).within(columns);
        const Cell* const row = cells + y * MATERIAL_CHUNK_SIZE;
        if (y > rect.min_y) prefetch_row(row - MATERIAL_CHUNK_SIZE, columns.first, columns.end);
        cells_run += left_to_right ? scan_row<1>(access, row, y, columns, own, tick)
                                   : scan_row<-1>(access, row, y, columns, own, tick);
        left_to_right = !left_to_right;
    }
    return static_cast<uint32_t>(cells_run);
}

}  // namespace duskmire
