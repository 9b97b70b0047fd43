#pragma once

#include <array>
#include <cstdint>

#include "engine/material_chunks/update_region.h"
#include "engine/units.h"

namespace duskmire {

// A region task's private record of the cells it touched: 9 by 9 update regions starting one
// region above and left of the task's own, which is record (1, 1). Region origins are
// multiples of 64, so each record covers exactly one update region of one chunk; it keeps its
// rectangle in that chunk's local cells. Merged into the real regions after the buckets.
struct DirtyGrid {
    static constexpr int64_t kSide = 9;

    std::array<UpdateRegion, kSide * kSide> regions{};  // record (col, row) at col + 9 * row
    int64_t origin_x = 0;                               // world cell of record (0, 0)
    int64_t origin_y = 0;

    DirtyGrid(int64_t origin_x, int64_t origin_y) : origin_x(origin_x), origin_y(origin_y) {
        for (int64_t i = 0; i < kSide * kSide; ++i) {
            regions[i].col = static_cast<uint64_t>(i % kSide);
            regions[i].row = static_cast<uint64_t>(i / kSide);
        }
    }

    UpdateRegion& record(int64_t col, int64_t row) { return regions[col + kSide * row]; }
    const UpdateRegion& record(int64_t col, int64_t row) const {
        return regions[col + kSide * row];
    }

    // Records the world cell (x, y) in the record that covers it; cells outside the 9 by 9
    // block are not recorded.
    void mark(int64_t x, int64_t y) {
        const int64_t col = floor_div(x - origin_x);
        const int64_t row = floor_div(y - origin_y);
        // One unsigned compare per axis: a negative column or row wraps to a huge one.
        if (static_cast<uint64_t>(col) >= kSide || static_cast<uint64_t>(row) >= kSide) return;
        record(col, row).include(static_cast<uint64_t>(x & (MATERIAL_CHUNK_SIZE - 1)),
                                 static_cast<uint64_t>(y & (MATERIAL_CHUNK_SIZE - 1)));
    }

private:
    static constexpr int64_t floor_div(int64_t offset) { return offset >> 6; }  // by 64
};

}  // namespace duskmire
