#pragma once

#include <bit>
#include <cstdint>

namespace duskmire {

// The exact draws the materials and the cell rules make, so that one generator state always
// gives the same results. Rng is the ChaCha12 generator (anything with next_u32 and next_u64).

// 0, 1 or 2, without bias: the high half of 3 x r, drawing again while the low half falls in
// the uneven zone at the top of the range.
template <class Rng>
uint32_t draw_choice_of_three(Rng& rng) {
    constexpr uint32_t kZoneEnd = 0xC0000000u;  // 3 << 30
    for (;;) {
        const uint64_t product = 3ull * rng.next_u32();
        if (static_cast<uint32_t>(product) < kZoneEnd) return static_cast<uint32_t>(product >> 32);
    }
}

// A uniform double in [0, 1) from the top 52 bits of a 64-bit draw.
template <class Rng>
double draw_unit_double(Rng& rng) {
    constexpr uint64_t kOneExponent = 0x3FF0000000000000ull;
    for (;;) {
        const double value = std::bit_cast<double>((rng.next_u64() >> 12) | kOneExponent) - 1.0;
        if (value < 1.0) return value;
    }
}

// The top bit of a 64-bit draw.
template <class Rng>
bool draw_coin(Rng& rng) {
    return (rng.next_u64() >> 63) != 0;
}

}  // namespace duskmire
