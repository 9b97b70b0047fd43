#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/material_chunks/material_chunk_view.h"
#include "engine/material_chunks/region_scan.h"
#include "engine/material_chunks/update_region.h"
#include "engine/units.h"

namespace duskmire {

// Resetting the update marks of a step's gathered rectangles, which must happen to a cell
// before any rule of the step reads it. The step does it inside its region tasks rather than
// in a pass of its own before the first bucket:
//
// - A task reads and writes cells only in its neighbourhood: its region and `TASK_REACH`
//   cells around it.
// - A cell's marks are reset by the first task, in bucket order, whose neighbourhood holds the
//   cell, at that task's start. No earlier task could reach the cell, and every later task
//   that reaches it runs after the reset.
// - The neighbourhoods of one bucket's tasks are disjoint, so exactly one task resets each
//   cell, and it touches only cells no concurrent task touches.
//
// Every gathered cell lies in its own region's neighbourhood, so all of them are reset.
// The index is built on the calling thread and read by the tasks.

// How far beyond its region a region task may read or write a cell: its rectangle grows by 2,
// a rule reaches 3 cells further and a tile it masks or removes ends at most 7 cells beyond
// that; the rest is slack. Twice the reach stays below a region's side, so the neighbourhoods
// of two regions of one bucket, a region apart, never meet.
inline constexpr int64_t TASK_REACH = 16;
static_assert(2 + 3 + (CELLS_PER_TILE - 1) <= TASK_REACH);
static_assert(2 * TASK_REACH < UPDATE_REGION_SIZE);

// Sets every filled cell of the chunk-local rectangle (inclusive) back to NotUpdatedYet; empty
// cells stay empty. The second form resets a region's grown rectangle.
void reset_update_marks(const MaterialChunkView& view, const ScanRectangle& rect);
void reset_update_marks(const MaterialChunkView& view, const UpdateRegion& region);

// A region that runs in this step: its place in the world in region units (its top-left
// world cell divided by 64), its bucket's running index, its chunk's view and its grown
// rectangle in chunk-local cells.
struct ActiveRegion {
    int64_t x = 0;
    int64_t y = 0;
    size_t bucket = 0;
    const MaterialChunkView* view = nullptr;
    ScanRectangle grown;
};

// The step's running regions by place.
class ActiveRegions {
public:
    explicit ActiveRegions(std::vector<ActiveRegion> regions);

    // The running region at (x, y) in region units, or none.
    const ActiveRegion* find(int64_t x, int64_t y) const;

    // The running regions around `own`, [1 + dy][1 + dx] for the one at (own.x + dx,
    // own.y + dy), none where none runs; [1][1] is `own` itself.
    using Around = std::array<std::array<const ActiveRegion*, 3>, 3>;
    Around around(const ActiveRegion& own) const;

private:
    std::vector<ActiveRegion> regions_;  // by y, then x
};

// The part of a region's grown rectangle inside the world cells (min_x, min_y) to
// (max_x, max_y), inclusive, in its chunk's local cells; empty (a minimum above its maximum)
// when they do not meet.
inline ScanRectangle clip_grown_rectangle(const ActiveRegion& region, int64_t min_x,
                                          int64_t min_y, int64_t max_x, int64_t max_y) {
    const int64_t ox = region.view->origin_x;
    const int64_t oy = region.view->origin_y;
    if (max_x < ox || max_y < oy) return {1, 1, 0, 0};
    const auto local = [](int64_t v) { return static_cast<uint64_t>(std::max<int64_t>(v, 0)); };
    const ScanRectangle& grown = region.grown;
    const uint64_t lo_x = std::max(grown.min_x, local(min_x - ox));
    const uint64_t lo_y = std::max(grown.min_y, local(min_y - oy));
    return {lo_x, lo_y, std::min(grown.max_x, static_cast<uint64_t>(max_x - ox)),
            std::min(grown.max_y, static_cast<uint64_t>(max_y - oy))};
}

// Calls `fn(view, rect)` for the parts of running regions' grown rectangles whose marks `own`
// resets (rectangles in the chunk-local cells of `view`; they may overlap each other).
template <class Fn>
void for_each_owned_mark_rectangle(const ActiveRegions& active, const ActiveRegion& own, Fn&& fn) {
    // Only the running regions around `own` reach its neighbourhood.
    const ActiveRegions::Around near = active.around(own);
    // Along each axis the neighbourhood has three stripes: the low edge, shared with the
    // region before (offset -1); the middle, its own; the high edge, shared with the region
    // after. `own` resets a stripe cross unless a region of an earlier bucket shares it.
    constexpr std::array<std::array<int, 2>, 3> kSharers = {{{-1, 0}, {0, 0}, {0, 1}}};
    constexpr std::array<int64_t, 4> kStripeEdges = {-TASK_REACH, TASK_REACH,
                                                     UPDATE_REGION_SIZE - TASK_REACH,
                                                     UPDATE_REGION_SIZE + TASK_REACH};
    static_assert(2 < TASK_REACH, "a grown rectangle ends inside the stripes at its edges");
    const auto owns = [&](int sx, int sy) {
        for (const int oy : kSharers[sy]) {
            for (const int ox : kSharers[sx]) {
                const ActiveRegion* other = near[1 + oy][1 + ox];
                if (other != nullptr && other->bucket < own.bucket) return false;
            }
        }
        return true;
    };
    const int64_t x0 = own.x * UPDATE_REGION_SIZE;
    const int64_t y0 = own.y * UPDATE_REGION_SIZE;
    for (int sy = 0; sy < 3; ++sy) {
        for (int sx = 0; sx < 3;) {
            if (!owns(sx, sy)) {
                ++sx;
                continue;
            }
            int end = sx + 1;  // owned stripe crosses side by side make one rectangle
            while (end < 3 && owns(end, sy)) ++end;
            const int64_t min_x = x0 + kStripeEdges[sx];
            const int64_t max_x = x0 + kStripeEdges[end] - 1;
            const int64_t min_y = y0 + kStripeEdges[sy];
            const int64_t max_y = y0 + kStripeEdges[sy + 1] - 1;
            // Only the regions that share these stripes can meet them: a grown rectangle ends
            // 2 cells beyond its region, well inside the stripes at its edges. The parts of a
            // row of regions side by side in one chunk over the same rows (full regions:
            // their grown rectangles overlap) go out as one rectangle, whose rows are longer
            // and fewer.
            for (int oy = kSharers[sy][0]; oy <= kSharers[sy][1]; ++oy) {
                const MaterialChunkView* pending_view = nullptr;
                ScanRectangle pending;
                for (int ox = kSharers[sx][0]; ox <= kSharers[end - 1][1]; ++ox) {
                    const ActiveRegion* region = near[1 + oy][1 + ox];
                    if (region == nullptr) continue;
                    const ScanRectangle part =
                        clip_grown_rectangle(*region, min_x, min_y, max_x, max_y);
                    if (part.min_x > part.max_x || part.min_y > part.max_y) continue;
                    if (pending_view == region->view && part.min_y == pending.min_y &&
                        part.max_y == pending.max_y && part.min_x <= pending.max_x + 1 &&
                        part.max_x + 1 >= pending.min_x) {
                        pending.min_x = std::min(pending.min_x, part.min_x);
                        pending.max_x = std::max(pending.max_x, part.max_x);
                        continue;
                    }
                    if (pending_view != nullptr) fn(*pending_view, pending);
                    pending_view = region->view;
                    pending = part;
                }
                if (pending_view != nullptr) fn(*pending_view, pending);
            }
            sx = end;
        }
    }
}

// Resets the marks that `own`'s task owns; called at the task's start.
void reset_owned_marks(const ActiveRegions& active, const ActiveRegion& own);

}  // namespace duskmire
