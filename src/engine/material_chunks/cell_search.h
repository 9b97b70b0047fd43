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
// Bit i set when the state byte of cells[i] is 0, for the four cells from `cells`.
inline unsigned not_updated_lanes(const Cell* cells) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
    const __m128i states = _mm_and_si128(words, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    const __m128i hits = _mm_cmpeq_epi32(states, _mm_setzero_si128());
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(hits)));
}
#endif

}  // namespace cell_search_detail

// Moves x to the next cell not yet updated in direction `kStep` (1 or -1) within `cells`, x
// itself included, and says whether there is one; when there is none, x is left anywhere.
template <int kStep>
[[gnu::always_inline]] inline bool to_next_not_updated(const Cell* row, CellSpan cells,
                                                       uint64_t& x) {
#if defined(__SSE2__)
    using namespace cell_search_detail;
    if constexpr (kStep > 0) {
        for (; x + kLanes <= cells.end; x += kLanes) {
            const unsigned hits = not_updated_lanes(row + x);
            if (hits != 0) {
                x += static_cast<uint64_t>(std::countr_zero(uint64_t{hits}));
                return true;
            }
        }
    } else {
        // x + 1 - kLanes is the group's first cell; x + 1 is 0 after the row's first cell.
        for (; x + 1 >= cells.first + kLanes; x -= kLanes) {
            const unsigned hits = not_updated_lanes(row + x + 1 - kLanes);
            if (hits != 0) {
                x -= static_cast<uint64_t>(std::countl_zero(uint64_t{hits} << (64 - kLanes)));
                return true;
            }
        }
    }
#endif
    for (; kStep > 0 ? x < cells.end : x + 1 > cells.first; x += static_cast<uint64_t>(kStep)) {
        if (cell_is_not_updated(row[x])) return true;
    }
    return false;
}

// The first x in [from, to) whose cell is not yet updated, or `to` when there is none.
inline uint64_t first_not_updated(const Cell* row, uint64_t from, uint64_t to) {
    uint64_t x = from;
    return to_next_not_updated<1>(row, {from, to}, x) ? x : to;
}

// Searching down from `end`: one past the last x in [from, end) whose cell is not yet
// updated, or `from` when there is none.
inline uint64_t last_not_updated_end(const Cell* row, uint64_t from, uint64_t end) {
    uint64_t x = end - 1;
    return to_next_not_updated<-1>(row, {from, end}, x) ? x + 1 : from;
}

}  // namespace duskmire
