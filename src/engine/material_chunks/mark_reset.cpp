#include "engine/material_chunks/mark_reset.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

namespace duskmire {
namespace {

// A filled cell keeps bytes 0 to 2 and gets state NotUpdatedYet (0); an empty one is kept.
constexpr Cell reset_mark(Cell cell) {
    const Cell keep = cell_state_byte(cell) == EMPTY_STATE_BYTE ? 0xFFFFFFFFu : 0x00FFFFFFu;
    return cell & keep;
}

// Resets a run of cells, four at a time where the compiler offers vector types: the select is
// branch-free, so mixed rows of water and air cost no mispredictions.
void reset_marks_in_row(Cell* cells, size_t count) {
    size_t i = 0;
#if defined(__GNUC__)
    using Lanes = uint32_t __attribute__((vector_size(16)));
    const Lanes empty_state = {EMPTY_CELL, EMPTY_CELL, EMPTY_CELL, EMPTY_CELL};
    const Lanes state_byte = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    const Lanes payload = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    for (; i + 4 <= count; i += 4) {
        Lanes lanes;
        std::memcpy(&lanes, cells + i, sizeof(lanes));
        const Lanes is_empty = (lanes & state_byte) == empty_state;  // all ones where empty
        lanes &= (payload | is_empty);
        std::memcpy(cells + i, &lanes, sizeof(lanes));
    }
#endif
    for (; i < count; ++i) cells[i] = reset_mark(cells[i]);
}

// A type rather than a function, so that the searches inline the comparison.
struct ByPlace {
    bool operator()(const ActiveRegion& a, const ActiveRegion& b) const {
        return std::tie(a.y, a.x) < std::tie(b.y, b.x);
    }
};

}  // namespace

void reset_update_marks(const MaterialChunkView& view, const ScanRectangle& rect) {
    if (rect.min_y > rect.max_y || rect.min_x > rect.max_x) return;
    // One bounds check for the whole rectangle: its last cell is its largest index.
    view.cells.get(rect.max_y * MATERIAL_CHUNK_SIZE + rect.max_x);
    Cell* const cells = view.cells.data();
    const size_t width = rect.max_x - rect.min_x + 1;
    for (uint64_t y = rect.min_y; y <= rect.max_y; ++y) {
        reset_marks_in_row(cells + y * MATERIAL_CHUNK_SIZE + rect.min_x, width);
    }
}

void reset_update_marks(const MaterialChunkView& view, const UpdateRegion& region) {
    reset_update_marks(view, grow_rectangle(region));
}

ActiveRegions::ActiveRegions(std::vector<ActiveRegion> regions) : regions_(std::move(regions)) {
    std::sort(regions_.begin(), regions_.end(), ByPlace{});
}

const ActiveRegion* ActiveRegions::find(int64_t x, int64_t y) const {
    ActiveRegion key;
    key.x = x;
    key.y = y;
    const auto found = std::lower_bound(regions_.begin(), regions_.end(), key, ByPlace{});
    return found != regions_.end() && found->x == x && found->y == y ? &*found : nullptr;
}

void reset_owned_marks(const ActiveRegions& active, const ActiveRegion& own) {
    for_each_owned_mark_rectangle(active, own, [](const MaterialChunkView& view,
                                                  const ScanRectangle& rect) {
        reset_update_marks(view, rect);
    });
}

}  // namespace duskmire
