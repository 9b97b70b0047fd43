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

// The cell where a scan of `cells` in direction `kStep` (1 or -1) starts, and the one just past
// where it ends: `cells.first` - 1 when it runs right to left.
template <int kStep>
constexpr uint64_t scan_start(CellSpan cells) {
    return kStep > 0 ? cells.first : cells.end - 1;
}
template <int kStep>
constexpr uint64_t scan_stop(CellSpan cells) {
    return kStep > 0 ? cells.end : cells.first - 1;
}

// Runs the cells of `cells` in row y in the direction `kStep`, none of whose rules reaches only
// the own chunk, each through the access itself. Returns the cells run.
template <int kStep, class Access>
uint64_t scan_cells_near_edge(Access& access, const Cell* row, uint64_t y, CellSpan cells,
                              uint32_t tick) {
    uint64_t run = 0;
    for (uint64_t x = scan_start<kStep>(cells); to_next_not_updated<kStep>(row, cells, x);
         x += static_cast<uint64_t>(kStep)) {
        update_cell<false>(access, x, y, row[x], tick);
        ++run;
    }
    return run;
}

// How far a loop over a row's cells got: the cell it stopped at and the cells it ran.
struct ScanProgress {
    uint64_t x = 0;
    uint64_t run = 0;
};

// Runs the cells of `cells` in row y in the direction `kStep`, where every rule reaches only
// the own chunk, from not-yet-updated water cell x on for as long as the cells it finds to run
// hold water: water that only rests together with the resting water after it, other water by
// its rule. Stops at the first cell to run that holds another material, or at the end. Water,
// the commonest cell of the water scenes, has a loop of its own: its rule is inlined here,
// where a call's entry and exit would cost a tenth of it, and its code does not crowd the
// registers of the loop for every other material.
template <int kStep, class Access>
[[gnu::noinline]] ScanProgress scan_own_water(Access& access, const Cell* row, uint64_t x,
                                              uint64_t y, CellSpan cells, uint32_t tick) {
    auto own = access.own_chunk_cells();
    const uint64_t stop = scan_stop<kStep>(cells);
    uint64_t run = 0;
    do {
        const Cell cell = row[x];
        if (cell_tag(cell) != MaterialTag::Water) return {x, run};
        uint64_t ran = own.template rest_held_in_water<kStep>(x, y, stop);
        if (ran == 0) {
            WaterRule::run(own, x, y, flow_of(cell), tick);
            ran = 1;
        }
        run += ran;
        x += static_cast<uint64_t>(kStep) * ran;
    } while (to_next_not_updated<kStep>(row, cells, x));
    return {stop, run};
}

// Runs the cells of `cells` in row y in the direction `kStep`, where every rule reaches only
// the own chunk. Returns the cells run. The cells to run are taken from `CellsToRun`'s bits,
// which are read again after every update that may have written cells further along the row.
// Such cells lie at least a rule's reach inside the chunk, so none lies in its first or last
// row and the bits' reads past the span stay in the chunk's cells.
template <int kStep, class Access>
uint64_t scan_own_cells(Access& access, const Cell* row, uint64_t y, CellSpan cells,
                        uint32_t tick) {
    static_assert(CellsToRun<kStep>::kReach >= Access::kRuleReach);
    uint64_t run = 0;
    CellsToRun<kStep> to_run(row, cells);
    for (uint64_t x = 0; to_run.next(x);) {
        const Cell cell = row[x];
        if (!cell_is_not_updated(cell)) [[unlikely]] {
            to_run.pass();
            continue;
        }
        // The methane test is implied by the water test, but written out it makes the compiler
        // ask for methane, the commonest cell of the gas scenes, first (2 % fewer instructions
        // in those scenes).
        if (cell_tag(cell) != MaterialTag::Methane && cell_tag(cell) == MaterialTag::Water) {
            const ScanProgress water = scan_own_water<kStep>(access, row, x, y, cells, tick);
            run += water.run;
            if (access.take_tile_acted()) [[unlikely]] {
                to_run.reread_from(water.x);
            } else {
                to_run.reread_at(water.x);
            }
            continue;
        }
        const bool only_own = update_cell<true>(access, x, y, cell, tick);
        ++run;
        if (only_own) {
            to_run.pass();
        } else if (access.take_tile_acted()) [[unlikely]] {
            to_run.reread_from(x + static_cast<uint64_t>(kStep));
        } else {
            to_run.reread_after(x);
        }
    }
    return run;
}

// Runs row y's cells `cells` in the direction `kStep`, of which `own` (inside `cells`, or none)
// are those whose rules reach only the own chunk: most of them, unless the row lies at the
// chunk's top or bottom edge or the rectangle at its left or right edge. The cells before,
// inside and after `own` run in that order, each by its own loop. Returns the cells run.
template <int kStep, class Access>
[[gnu::always_inline]] inline uint64_t scan_row(Access& access, const Cell* row, uint64_t y,
                                                CellSpan cells, CellSpan own, uint32_t tick) {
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

// Runs row y of the rectangle in the direction `kStep`, after asking for the row above it.
template <int kStep, class Access>
[[gnu::always_inline]] inline uint64_t scan_rectangle_row(Access& access, const Cell* cells,
                                                          uint64_t y, const ScanRectangle& rect,
                                                          uint32_t tick) {
    const CellSpan columns{rect.min_x, rect.max_x + 1};
    CellSpan own;
    if constexpr (HasOwnChunkCells<Access>) own = access.own_chunk_columns(y).within(columns);
    const Cell* const row = cells + y * MATERIAL_CHUNK_SIZE;
    if (y > rect.min_y) prefetch_row(row - MATERIAL_CHUNK_SIZE, columns.first, columns.end);
    return scan_row<kStep>(access, row, y, columns, own, tick);
}

// Runs the rows of the rectangle from the bottom up, the bottom row in the direction `kStep`
// and every row above in the other direction of the row below it. Two rows a round, so that
// each row's direction is fixed in the code rather than tested per row.
template <int kStep, class Access>
uint64_t scan_rectangle(Access& access, const Cell* cells, const ScanRectangle& rect,
                        uint32_t tick) {
    uint64_t run = 0;
    for (uint64_t y = rect.max_y + 1; y > rect.min_y;) {
        run += scan_rectangle_row<kStep>(access, cells, --y, rect, tick);
        if (y == rect.min_y) break;
        run += scan_rectangle_row<-kStep>(access, cells, --y, rect, tick);
    }
    return run;
}

// Runs the cell rules over a region's grown dirty rectangle: rows from the bottom up, the
// bottom row left to right when `parity` is 1 (else right to left) and every row above in the
// other direction of the row below it. Each cell is read when the scan reaches it, so a
// material a rule moved further along the scan (marked AlreadyUpdated) is not run twice: after
// every rule the cells it may have written are read again. Returns the number of cells run
// (stone and mask cells count, though they have no rule).
template <class Access>
uint32_t update_region(Access& access, uint32_t tick, const UpdateRegion& region, uint8_t parity) {
    const ScanRectangle rect = grow_rectangle(region);
    if (rect.min_y > rect.max_y || rect.min_x > rect.max_x) return 0;
    const Cell* const cells = access.scan_cells(rect.max_x, rect.max_y);
    const uint64_t cells_run = parity == 1 ? scan_rectangle<1>(access, cells, rect, tick)
                                           : scan_rectangle<-1>(access, cells, rect, tick);
    return static_cast<uint32_t>(cells_run);
}

}  // namespace duskmire
