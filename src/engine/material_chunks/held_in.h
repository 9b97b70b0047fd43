#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/material.h"
#include "engine/material_record.h"

namespace duskmire {

#if defined(__SSE2__)
namespace held_in_detail {
// Per cell of `cells`, bytes 0 and 3 all ones where the cell is empty or holds fire or sparks.
// Byte 0 keeps the tag without its lowest bit (Fire 10 and FireSpark 11 both give 10) and byte
// 3 the state (2 when empty); bytes 1 and 2 are cleared, so they always match.
[[gnu::always_inline]] inline __m128i refusing_bytes(__m128i cells) {
    static_assert((static_cast<unsigned>(MaterialTag::Fire) | 1u) ==
                  static_cast<unsigned>(MaterialTag::FireSpark));
    const __m128i kept = _mm_set1_epi32(static_cast<int>(0xFF0000FEu));
    const __m128i refused = _mm_set1_epi32(0x02000000 | static_cast<int>(MaterialTag::Fire));
    return _mm_cmpeq_epi8(_mm_and_si128(cells, kept), refused);
}
}  // namespace held_in_detail
#endif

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
    using held_in_detail::refusing_bytes;
    const __m128i beside = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(own[-1])),
                                              _mm_cvtsi32_si128(static_cast<int>(own[1])));
    const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(own - 1 + stride));
    const __m128i hits = _mm_or_si128(refusing_bytes(beside), refusing_bytes(below));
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

// Whether `own` holds water not yet updated (tag `Water`, state 0) that is held in by
// unburning material as `held_in_by_unburning_material` says. Falling water, common, is told
// by the cell below alone.
[[gnu::always_inline]] inline bool is_held_in_water(const Cell* own, size_t stride) {
    constexpr Cell kTagAndState = 0xFF0000FFu;
    constexpr Cell kWaterToRun = static_cast<Cell>(MaterialTag::Water);
    return (*own & kTagAndState) == kWaterToRun && !cell_is_empty(own[stride]) &&
           held_in_by_unburning_material(own, stride);
}

// Which of the four cells `first[0]` to `first[3]` hold water not yet updated (tag `Water`,
// state 0) that is held in by unburning material as `held_in_by_unburning_material` says:
// bit i for `first[i]`. Reads the cells `first[-1]` to `first[4]` and the six under them.
//
// A run of resting water is tested four cells at a time: each cell's test reads only cells
// that resting does not change (it marks the cell, which stays water either way), so the four
// answers are the same as one after another.
inline unsigned held_in_water_of_four(const Cell* first, size_t stride) {
#if defined(__SSE2__)
    constexpr Cell kTagAndState = 0xFF0000FFu;
    constexpr Cell kWaterToRun = static_cast<Cell>(MaterialTag::Water);
    // A cell holds material that does not burn unless its refusing bytes are set. Bytes 1 and 2
    // always match and are left out when the lanes are reduced.
    const __m128i tag_and_state = _mm_set1_epi32(static_cast<int>(kTagAndState));
    const auto load = [](const Cell* cells) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
    };
    const auto refuses = [](const __m128i cells) { return held_in_detail::refusing_bytes(cells); };
    const Cell* const below = first + stride;
    // Lane i: the cell before, the cell after, and the three cells under cell i.
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(refuses(load(first - 1)), refuses(load(first + 1))),
        _mm_or_si128(refuses(load(below - 1)),
                     _mm_or_si128(refuses(load(below)), refuses(load(below + 1)))));
    const __m128i held_in =
        _mm_cmpeq_epi32(_mm_and_si128(hits, tag_and_state), _mm_setzero_si128());
    const __m128i water = _mm_cmpeq_epi32(_mm_and_si128(load(first), tag_and_state),
                                          _mm_set1_epi32(static_cast<int>(kWaterToRun)));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(held_in, water))));
#else
    unsigned mask = 0;
    for (int i = 0; i < 4; ++i) {
        if (is_held_in_water(first + i, stride)) mask |= 1u << i;
    }
    return mask;
#endif
}

}  // namespace duskmire
