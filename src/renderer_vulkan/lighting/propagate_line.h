// One sweep of the lightmap's propagation: light carried along a row or a column, fading by
// the class of every cell it leaves. Run by the lightmap's row and column tasks on the pool;
// each task sweeps its own line, so tasks never share a cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/unsafe_slice.h"
#include "renderer_vulkan/lighting/light_cell.h"

namespace duskmire {

// Sweeps the cells first, first + step, ..., last (both ends included) with a carried light
// L (three doubles, starting at 0) and a `stopped` flag per channel. At every cell, per
// channel: a cell brighter than floor(L) restarts the carry at its own value; otherwise the
// cell takes floor(L), unless L is below 1, which stops the channel until the next cell that
// holds light in it. Then every channel that is not stopped fades by the cell's factor. L
// keeps its fraction; only the written byte is floored, so a sweep never lowers a cell.
//
// `last` must be reachable from `first` by `step`, and both must lie in both arrays; either
// failing is fatal, as is taking the factors of an overfull cell.
void propagate_line(UnsafeSlice<LightColor> light, std::span<const LightCell> cells, size_t first,
                    size_t last, ptrdiff_t step, const LightFactors& factors);

// The same with the factors of `light_multiplier` light cells per tile edge.
void propagate_line(UnsafeSlice<LightColor> light, std::span<const LightCell> cells, size_t first,
                    size_t last, ptrdiff_t step, uint64_t light_multiplier);

}  // namespace duskmire
