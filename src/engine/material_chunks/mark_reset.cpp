#include "engine/material_chunks/mark_reset.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

namespace duskmire {
namespace {

// A filled cell keeps bytes 0 to 2 and gets state NotUpdatedYet (0); an empty one is kept.
// A stored state byte is 0, 1 or 2 (empty), so keeping only its bit 1 does both: one AND.
constexpr Cell kResetKeep = 0x00FFFFFFu | Cell{EMPTY_STATE_BYTE} << 24;
static_assert(static_cast<uint8_t>(UpdateState::NotUpdatedYet) == 0 &&
              static_cast<uint8_t>(UpdateState::AlreadyUpdated) == 1 && EMPTY_STATE_BYTE == 2);
constexpr Cell reset_mark(Cell cell) { return cell & kResetKeep; }

// Resets a run of cells, sixteen at a time where the compiler offers vector types. Resetting a
// cell twice leaves it as resetting it once, so a run of four or more cells ends with a block
// of four, eight or sixteen that ends with the run and may overlap the blocks before it. That
// block is read before any cell is written: a read of cells that a wider write has just partly
// written would wait for the write to complete.
void reset_marks_in_row(Cell* cells, size_t count) {
#if defined(__GNUC__)
    using Lanes = uint32_t __attribute__((vector_size(16)));
    const Lanes keep = {kResetKeep, kResetKeep, kResetKeep, kResetKeep};
    const auto read = [&keep](const Cell* four) {
        Lanes lanes;
        std::memcpy(&lanes, four, sizeof(lanes));
        return lanes & keep;
    };
    const auto write = [](Cell* four, Lanes lanes) { std::memcpy(four, &lanes, sizeof(lanes)); };
    if (count >= 16) {
        Cell* const last = cells + count - 16;
        const Lanes l0 = read(last), l1 = read(last + 4), l2 = read(last + 8), l3 = read(last + 12);
        for (size_t i = 0; i + 16 < count; i += 16) {
            write(cells + i, read(cells + i));
            write(cells + i + 4, read(cells + i + 4));
            write(cells + i + 8, read(cells + i + 8));
            write(cells + i + 12, read(cells + i + 12));
        }
        write(last, l0);
        write(last + 4, l1);
        write(last + 8, l2);
        write(last + 12, l3);
        return;
    }
    if (count >= 8) {
        Cell* const last = cells + count - 8;
        const Lanes l0 = read(last), l1 = read(last + 4);
        write(cells, read(cells));
        write(cells + 4, read(cells + 4));
        write(last, l0);
        write(last + 4, l1);
        return;
    }
    if (count >= 4) {
        Cell* const last = cells + count - 4;
        const Lanes l0 = read(last);
        write(cells, read(cells));
        write(last, l0);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i) cells[i] = reset_mark(cells[i]);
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
    // The rows by a pointer and a count worked out first: the rectangle, read through a
    // reference, would be read again after every row's writes to cells.
    const size_t width = rect.max_x - rect.min_x + 1;
    const size_t rows = rect.max_y - rect.min_y + 1;
    Cell* row = view.cells.data() + rect.min_y * MATERIAL_CHUNK_SIZE + rect.min_x;
    for (size_t i = 0; i < rows; ++i, row += MATERIAL_CHUNK_SIZE) reset_marks_in_row(row, width);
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

ActiveRegions::Around ActiveRegions::around(const ActiveRegion& own) const {
    Around near{};
    for (int64_t dy = -1; dy <= 1; ++dy) {
        // The index holds a row's regions side by side: one search finds all three.
        ActiveRegion first;
        first.x = own.x - 1;
        first.y = own.y + dy;
        for (auto it = std::lower_bound(regions_.begin(), regions_.end(), first, ByPlace{});
             it != regions_.end() && it->y == first.y && it->x <= own.x + 1; ++it) {
            near[1 + dy][1 + (it->x - own.x)] = &*it;
        }
    }
    near[1][1] = &own;
    return near;
}

void reset_owned_marks(const ActiveRegions& active, const ActiveRegion& own) {
    for_each_owned_mark_rectangle(active, own, [](const MaterialChunkView& view,
                                                  const ScanRectangle& rect) {
        reset_update_marks(view, rect);
    });
}

}  // namespace duskmire
