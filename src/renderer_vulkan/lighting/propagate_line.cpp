#include "renderer_vulkan/lighting/propagate_line.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/fatal.h"

namespace duskmire {

namespace {

// floor(L) clamped to a byte. L is never negative (sources and factors are not), so
// truncation is the floor.
inline uint8_t floor_byte(double carried) {
    return static_cast<uint8_t>(static_cast<int>(std::clamp(carried, 0.0, 255.0)));
}

// Cells visited by a sweep from `first` to `last`; fatal when `last` is not reachable.
size_t sweep_length(size_t first, size_t last, ptrdiff_t step) {
    const ptrdiff_t distance = static_cast<ptrdiff_t>(last) - static_cast<ptrdiff_t>(first);
    if (step == 0 || distance % step != 0 || distance / step < 0) [[unlikely]] {
        fatal("propagate_line: cell " + std::to_string(last) + " is not reachable from cell " +
              std::to_string(first) + " in steps of " + std::to_string(step));
    }
    return static_cast<size_t>(distance / step) + 1;
}

}  // namespace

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

    std::array<double, 3> carried{0.0, 0.0, 0.0};
    std::array<bool, 3> stopped{false, false, false};
    LightColor* cell_light = light.data() + first;
    const LightCell* cell = cells.data() + first;
    for (size_t n = 0; n < length; ++n, cell_light += step, cell += step) {
        bool carrying = false;
        for (size_t c = 0; c < 3; ++c) {
            const uint8_t w = floor_byte(carried[c]);
            const uint8_t v = (*cell_light)[c];
            if (v > w) {
                carried[c] = v;
                stopped[c] = false;
            } else if (!stopped[c]) {
                if (carried[c] < 1.0) {
                    stopped[c] = true;
                } else {
                    (*cell_light)[c] = w;
                }
            }
            carrying |= !stopped[c];
        }
        // In dark stretches every channel is stopped: no class lookup, no multiplications.
        if (carrying) {
            const std::array<double, 3>& factor = factors.of(*cell);
            for (size_t c = 0; c < 3; ++c) {
                if (!stopped[c]) carried[c] *= factor[c];
            }
        }
    }
}

void propagate_line(UnsafeSlice<LightColor> light, std::span<const LightCell> cells, size_t first,
                    size_t last, ptrdiff_t step, uint64_t light_multiplier) {
    propagate_line(light, cells, first, last, step, LightFactors(light_multiplier));
}

}  // namespace duskmire
