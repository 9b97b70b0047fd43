#pragma once

#include <algorithm>
#include <cstdint>

namespace duskmire {

// The cells x from `first` up to `end` (not included) of a row; none when `end` <= `first`.
struct CellSpan {
    uint64_t first = 0;
    uint64_t end = 0;

    constexpr bool holds(uint64_t x) const { return x - first < end - first; }
    // The cells of both spans.
    constexpr CellSpan within(CellSpan other) const {
        const uint64_t from = std::max(first, other.first);
        const uint64_t to = std::min(end, other.end);
        return from < to ? CellSpan{from, to} : CellSpan{};
    }
};

}  // namespace duskmire
