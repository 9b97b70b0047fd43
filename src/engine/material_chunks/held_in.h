#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/material.h"
#include "engine/material_record.h"

namespace duskmire {

// Whether the cells left and right of `own` and the three cells under those (the row `stride`
// cells further on) all hold a material other than fire and sparks. A liquid held in so can
// neither fall, flow nor turn round, and has no fire to put out.
//
// The cells beside `own` are read one by one, the row below four cells at a time from the cell
// below left of `own`: there, the cell two after `own` must exist too, and is read but does not
// count. A rule writes the cells of its own row just before the next cell is looked at, and a
// wide read of a cell that a narrow write has just changed waits for the write to complete.
inline bool held_in_by_unburning_material(const Cell* own, size_t stride) {
#if defined(__SSE2__)
    // Per cell, byte 0 keeps the tag without its lowest bit (Fire 10 and FireSpark 11 both give
    // 10) and byte 3 the state (2 when empty); bytes 1 and 2 are cleared, so they always match.
    const __m128i kept = _mm_set1_epi32(static_cast<int>(0xFF0000FEu));
    const __m128i refused = _mm_set1_epi32(0x02000000 | static_cast<int>(MaterialTag::Fire));
    static_assert((static_cast<unsigned>(MaterialTag::Fire) | 1u) ==
                  static_cast<unsigned>(MaterialTag::FireSpark));
    const __m128i beside = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(own[-1])),
                                              _mm_cvtsi32_si128(static_cast<int>(own[1])));
    const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(own - 1 + stride));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(beside, kept), refused),
                                      _mm_cmpeq_epi8(_mm_and_si128(below, kept), refused));
    // Bytes 0 and 3 of the first three cells: the two cells beside and the three below.
    constexpr int kCounted = 0x999;
    return (_mm_movemask_epi8(hits) & kCounted) == 0;
#else
    const auto holds = [](Cell cell) {
        return cell_has_material(cell) && !is_fire(cell_tag(cell));
    };
    const Cell* const below = own + stride;
    return holds(own[-1]) && holds(own[1]) && holds(below[-1]) && holds(below[0]) &&
           holds(below[1]);
#endif
}

}  // namespace duskmire
