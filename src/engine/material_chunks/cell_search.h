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

// The state bits of four cells in the scan's order from x: bit i for cell x + i * kStep.
template <int kStep>
[[gnu::always_inline]] inline uint64_t four_not_updated(const Cell* row, uint64_t x) {
#if defined(__SSE2__)
    if constexpr (kStep > 0) {
        return not_updated_lanes(row + x);
    } else {
        return not_updated_lanes<true>(row + x - (kLanes - 1));
    }
#else
    uint64_t bits = 0;
    for (uint64_t i = 0; i < kLanes; ++i) {
        bits |= uint64_t{cell_is_not_updated(row[x + i * static_cast<uint64_t>(kStep)])} << i;
    }
    return bits;
#endif
}

// The same for sixteen cells.
template <int kStep>
[[gnu::always_inline]] inline uint64_t sixteen_not_updated(const Cell* row, uint64_t x) {
#if defined(__SSE2__)
    // The state bytes (0 to 2), packed to one byte a cell, then compared at once.
    const auto group = [&](uint64_t g) {
        const uint64_t first = kStep > 0 ? x + g * kLanes : x - g * kLanes - (kLanes - 1);
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + first));
        __m128i states = _mm_srli_epi32(words, 24);
        if constexpr (kStep < 0) states = _mm_shuffle_epi32(states, _MM_SHUFFLE(0, 1, 2, 3));
        return states;
    };
    const __m128i low = _mm_packs_epi32(group(0), group(1));
    const __m128i high = _mm_packs_epi32(group(2), group(3));
    const __m128i hits = _mm_cmpeq_epi8(_mm_packs_epi16(low, high), _mm_setzero_si128());
    return static_cast<uint64_t>(_mm_movemask_epi8(hits));
#else
    uint64_t bits = 0;
    for (uint64_t g = 0; g < 4; ++g) {
        bits |= four_not_updated<kStep>(row, x + g * kLanes * static_cast<uint64_t>(kStep))
                << (g * kLanes);
    }
    return bits;
#endif
}

}  // namespace cell_search_detail

// The cells still to run of a row's span, kept as bits, 64 cells at a time in the scan's
// direction `kStep` (1 or -1): a hit is found without a branch per group of cells, which the
// gas scenes' scattered cells would mispredict. The bits are read once per 64 cells; after a
// rule, `reread_after` reads again the cells it may have written, up to `kReach` cells on. A
// cell further on can only turn to run through a tile action, after which the caller calls
// `reread_from`. A cell that no longer has to run is passed over when found (`pass`).
//
// Reads up to 15 cells past the span's ends (their bits are dropped): the span's row must be
// neither the first nor the last of its cells.
template <int kStep>
class CellsToRun {
public:
    static constexpr uint64_t kReach = cell_search_detail::kLanes - 1;

    CellsToRun(const Cell* row, CellSpan cells)
        : row_(row), first_(kStep > 0 ? cells.first : cells.end - 1),
          left_(cells.end - cells.first) {
        read_window();
    }

    // Moves x to the next cell to run; false when there is none left.
    [[gnu::always_inline]] bool next(uint64_t& x) {
        while (bits_ == 0) [[unlikely]] {
            if (left_ <= kWindow) return false;
            first_ += kWindow * static_cast<uint64_t>(kStep);
            left_ -= kWindow;
            read_window();
        }
        x = first_ + static_cast<uint64_t>(std::countr_zero(bits_)) * static_cast<uint64_t>(kStep);
        return true;
    }

    // Drops cell x, the one `next` found.
    [[gnu::always_inline]] void pass() { bits_ &= bits_ - 1; }

    // Drops cell x, the one `next` found, and reads again the cells a rule run there may have
    // written: the `kReach` + 1 cells after it.
    [[gnu::always_inline]] void reread_after(uint64_t x) {
        const uint64_t i = index_of(x);
        const uint64_t fresh = cell_search_detail::four_not_updated<kStep>(
            row_, x + static_cast<uint64_t>(kStep));
        // Two shifts each, so that none is by 64 or more.
        bits_ = ((bits_ & (~uint64_t{0} << i << (kReach + 2))) | (fresh << i << 1)) & valid_;
    }

    // Reads again the `kReach` + 1 cells from x on, x ahead of the cell `next` found last,
    // inside the span or just past its end: what rules run before x may have written there.
    void reread_at(uint64_t x) {
        const uint64_t i = index_of(x);
        if (i >= kWindow) [[unlikely]] {
            reread_from(x);
            return;
        }
        const uint64_t fresh = cell_search_detail::four_not_updated<kStep>(row_, x);
        bits_ = ((bits_ & (~uint64_t{0} << i << (kReach + 1))) | (fresh << i)) & valid_;
    }

    // Reads the cells from x on again, x inside the span or just past its end.
    void reread_from(uint64_t x) {
        const uint64_t i = index_of(x);
        first_ = x;
        left_ = i < left_ ? left_ - i : 0;
        read_window();
    }

private:
    static constexpr uint64_t kWindow = 64;
    static constexpr uint64_t kBlock = 16;

    uint64_t index_of(uint64_t x) const { return (x - first_) * static_cast<uint64_t>(kStep); }

    void read_window() {
        const uint64_t count = left_ < kWindow ? left_ : kWindow;
        uint64_t bits = 0;
        for (uint64_t i = 0; i < count; i += kBlock) {
            bits |= cell_search_detail::sixteen_not_updated<kStep>(
                        row_, first_ + i * static_cast<uint64_t>(kStep))
                    << i;
        }
        valid_ = count < kWindow ? (uint64_t{1} << count) - 1 : ~uint64_t{0};
        bits_ = bits & valid_;
    }

    const Cell* row_;
    uint64_t first_;  // the cell of bit 0
    uint64_t left_;   // the span's cells from first_ on
    uint64_t bits_ = 0;
    uint64_t valid_ = 0;  // the bits of cells inside the span
};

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
