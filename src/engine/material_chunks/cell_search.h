#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Bit i set when the state byte of cells[i] is 0, for the four cells from `cells`.
inline unsigned not_updated_lanes(const Cell* cells) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
    const __m128i states = _mm_and_si128(words, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    const __m128i hits = _mm_cmpeq_epi32(states, _mm_setzero_si128());
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(hits)));
}
#endif

}  // namespace cell_search_detail

// The first x in [from, to) whose cell is not yet updated, or `to` when there is none.
inline uint64_t first_not_updated(const Cell* row, uint64_t from, uint64_t to) {
    uint64_t x = from;
#if defined(__SSE2__)
    using namespace cell_search_detail;
    for (; x + kLanes <= to; x += kLanes) {
        const unsigned hits = not_updated_lanes(row + x);
        if (hits != 0) return x + static_cast<uint64_t>(std::countr_zero(hits));
    }
#endif
    for (; x < to; ++x) {
        if (cell_is_not_updated(row[x])) return x;
    }
    return to;
}

// Searching down from `end`: one past the last x in [from, end) whose cell is not yet
// updated, or `from` when there is none.
inline uint64_t last_not_updated_end(const Cell* row, uint64_t from, uint64_t end) {
    uint64_t x = end;
#if defined(__SSE2__)
    using namespace cell_search_detail;
    for (; x >= from + kLanes; x -= kLanes) {
        const unsigned hits = not_updated_lanes(row + x - kLanes);
        if (hits != 0) return x - kLanes + static_cast<uint64_t>(std::bit_width(hits));
    }
#endif
    for (; x > from; --x) {
        if (cell_is_not_updated(row[x - 1])) return x;
    }
    return from;
}

}  // namespace duskmire
