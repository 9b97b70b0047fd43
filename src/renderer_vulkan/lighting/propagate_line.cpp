#include "renderer_vulkan/lighting/propagate_line.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/fatal.h"

namespace duskmire {

namespace {

// Cells visited by a sweep from `first` to `last`; fatal when `last` is not reachable.
size_t sweep_length(size_t first, size_t last, ptrdiff_t step) {
    const ptrdiff_t distance = static_cast<ptrdiff_t>(last) - static_cast<ptrdiff_t>(first);
    if (step == 0 || distance % step != 0 || distance / step < 0) [[unlikely]] {
        fatal("propagate_line: cell " + std::to_string(last) + " is not reachable from cell " +
              std::to_string(first) + " in steps of " + std::to_string(step));
    }
    return static_cast<size_t>(distance / step) + 1;
}

constexpr std::array<double, 3> kNoFade{1.0, 1.0, 1.0};

}  // namespace

// The rule, cell by cell and channel by channel, with v the cell's value and L the carry:
// v > floor(L) restarts the carry at v; otherwise the cell takes floor(L) unless the channel
// stops; every channel that is not stopped fades by the cell's factor. For a whole v and an L
// that is never negative, v > floor(L) is v > L, so the restart is L = max(L, v), and the cell
// ends with floor(max(L, v)) in every case. A channel is stopped after a cell exactly when its
// carry is then below 1 (a restart carries at least 1; a carry below 1 floors to 0, so the cell
// it did not restart holds 0 and is left as it is). Such a carry stays below 1 whether it
// fades or not and only ever floors to 0, so fading it too changes no cell: the stopped flags
// show only in whether a cell's factors are read at all, which matters for an overfull cell,
// fatal only under carried light. That leaves three steps per channel (a max, a store of the
// floor, a multiplication) and two shortcuts for the cells most lines are made of: a dark cell
// under a stopped carry leaves both as they are, and a white cell restarts every channel at
// 255 and stays white.
void propagate_line(UnsafeSlice<LightColor> light, std::span<const LightCell> cells, size_t first,
                    size_t last, ptrdiff_t step, const LightFactors& factors) {
    const size_t length = sweep_length(first, last, step);
    // Every visited index lies between the two ends: checking them checks the whole line.
    for (const size_t end : {first, last}) {
        light.get(end);
        if (end >= cells.size()) [[unlikely]] {
            unsafe_slice_out_of_bounds(cells.size(), end);
        }
    }

    // The carry never exceeds 255 (it restarts at a byte and every factor is at most 1) and is
    // never negative, so truncation is its floor.
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    LightColor* cell_light = light.data() + first;
    const LightCell* cell = cells.data() + first;
    for (size_t n = 0; n < length; ++n, cell_light += step, cell += step) {
        const LightColor value = *cell_light;
        const uint32_t packed = uint32_t{value[0]} | uint32_t{value[1]} << 8 |
                                uint32_t{value[2]} << 16;
        if (packed == 0 && red < 1.0 && green < 1.0 && blue < 1.0) continue;
        const uint8_t code = cell->code();
        const std::array<double, 3>* factor = &kNoFade;
        if (code < LightCell::kCodes) [[likely]] {
            factor = &factors.by_code[code];
        }
        if (packed == 0xffffffu) {
            red = 255.0;
            green = 255.0;
            blue = 255.0;
        } else {
            red = std::max(red, static_cast<double>(value[0]));
            green = std::max(green, static_cast<double>(value[1]));
            blue = std::max(blue, static_cast<double>(value[2]));
            *cell_light = {static_cast<uint8_t>(static_cast<int>(red)),
                           static_cast<uint8_t>(static_cast<int>(green)),
                           static_cast<uint8_t>(static_cast<int>(blue))};
        }
        if (code >= LightCell::kCodes && std::max({red, green, blue}) >= 1.0) [[unlikely]] {
            factors.of(*cell);  // overfull, under carried light: fatal
        }
        red *= (*factor)[0];
        green *= (*factor)[1];
        blue *= (*factor)[2];
    }
}

void propagate_line(UnsafeSlice<LightColor> light, std::span<const LightCell> cells, size_t first,
                    size_t last, ptrdiff_t step, uint64_t light_multiplier) {
    propagate_line(light, cells, first, last, step, LightFactors(light_multiplier));
}

}  // namespace duskmire
