#pragma once

#include <cstdint>

#include "engine/fullness_cell.h"
#include "engine/material.h"
#include "engine/unsafe_slice.h"

namespace duskmire {

// One fullness grid's cells as the step's pool tasks write them during one tick: no lock, no
// borrow check. Tasks never share a light cell, because the regions the step works on at the
// same time lie at least a region apart and a light cell never straddles two regions.
struct FullnessGridView {
    UnsafeSlice<FullnessCell> cells;  // the grid's own storage
    uint64_t cell_count = 0;
    uint64_t side = 0;
    int32_t chunk_x = 0;
    int32_t chunk_y = 0;

    // Applies one material cell's change to light cell (x, y) through the slice.
    void apply_material_change(uint64_t x, uint64_t y, const MaterialChange& change) const {
        apply_tag_change(x, y, change.old_material.tag, change.new_material.tag);
    }
    // The same with the change given by its old and new tag (`NO_MATERIAL_TAG` for none).
    // `kChecked` false: the caller has proved the light cell inside the grid.
    template <bool kChecked = true>
    [[gnu::always_inline]] void apply_tag_change(uint64_t x, uint64_t y, uint8_t old_tag,
                                                 uint8_t new_tag) const {
        const uint64_t index = y * side + x;
        ::duskmire::apply_tag_change([&]() -> FullnessCell& { return at<kChecked>(index); },
                                     old_tag, new_tag);
    }
    // Two material cells over different light cells, a and b, exchanged their contents:
    // `tag_a` went from a to b, `tag_b` from b to a. `kChecked` as above.
    template <bool kChecked = true>
    [[gnu::always_inline]] void apply_tag_swap(uint64_t ax, uint64_t ay, uint64_t bx, uint64_t by,
                                               uint8_t tag_a, uint8_t tag_b) const {
        ::duskmire::apply_tag_swap(
            [&]() -> FullnessCell& { return at<kChecked>(ay * side + ax); },
            [&]() -> FullnessCell& { return at<kChecked>(by * side + bx); }, tag_a, tag_b);
    }

private:
    template <bool kChecked>
    [[gnu::always_inline]] FullnessCell& at(uint64_t index) const {
        if constexpr (kChecked) return cells.get_mut(index);
        return cells.data()[index];
    }
};

}  // namespace duskmire
