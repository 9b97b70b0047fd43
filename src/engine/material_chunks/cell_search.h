#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/material_chunks/cell_span.h"
#include "engine/material_record.h"

namespace duskmire {

// The scan's search for the cells it must run in a row: those whose state byte is
// NotUpdatedYet (0). Empty cells (state 2) and cells already updated this step (1) are passed
// over four at a time where the processor offers 128-bit vectors. The search reads the row as
// it is when called: the scan calls it again after every rule it runs, since a rule may write
// cells further along the row.

namespace cell_search_detail {

inline constexpr uint64_t kLanes = 4;

#if defined(__SSE2__)
// For the four cells from `cells`, bit i set when the state byte of cells[i] is 0, or with
// `kReversed`, of cells[3 - i]: the lowest bit is then the hit nearest to the group's end.
template <bool kReversed = false>
inline unsigned not_updated_lanes(const Cell* cells) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
    const __m128i states = _mm_and_si128(words, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    __m128i hits = _mm_cmpeq_epi32(states, _mm_setzero_si128());
    if constexpr (kReversed) hits = _mm_shuffle_epi32(hits, _MM_SHUFFLE(0, 1, 2, 3));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(hits)));
}
#endif

}  // namespace cell_search_detail

// Moves x to the next cell not yet updated in direction `kStep` (1 or -1) within `cells`, x
// itself included, and says whether there is one; when there is none, x is left anywhere.
template <int kStep>
[[gnu::always_inline]] inline bool to_next_not_updated(const Cell* row, CellSpan cells,
                                                       uint64_t& x) {
    // Searching left, x may pass below 0 (to 2^64 - 1): the left bounds compare signed.
    const auto signed_x = [&x] { return static_cast<int64_t>(x); };
#if defined(__SSE2__)
    using namespace cell_search_detail;
    if constexpr (kStep > 0) {
        // The groups of four from x that end by `cells.end`.
        const uint64_t group_stop = cells.end >= kLanes ? cells.end - (kLanes - 1) : 0;
        for (; x < group_stop; x += kLanes) {
            const unsigned hits = not_updated_lanes(row + x);
            if (hits != 0) {
                x += static_cast<uint64_t>(std::countr_zero(uint64_t{hits}));
                return true;
            }
        }
    } else {
        // The groups of four ending at x that start at `cells.first` or later.
        const int64_t group_first = static_cast<int64_t>(cells.first + (kLanes - 1));
        for (; signed_x() >= group_first; x -= kLanes) {
            const unsigned hits = not_updated_lanes<true>(row + x - (kLanes - 1));
            if (hits != 0) {
                x -= static_cast<uint64_t>(std::countr_zero(hits));
                return true;
            }
        }
    }
#endif
    for (; kStep > 0 ? x < cells.end : signed_x() >= static_cast<int64_t>(cells.first);
         x += static_cast<uint64_t>(kStep)) {
        if (cell_is_not_updated(row[x])) return true;
    }
    return false;
}

}  // namespace duskmire
