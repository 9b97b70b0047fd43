#pragma once

#include <array>
#include <cstdint>

#include "platform/chacha.h"

namespace duskmire {

// Seeded two-dimensional gradient noise (Perlin's improved noise).
//
// The lattice hash is a permutation of 0..255 shuffled (Fisher-Yates) by a ChaCha12 generator.
// Each lattice corner picks one of eight gradients, (+-1, +-1), (+-1, 0) and (0, +-1), and
// contributes the dot product of its gradient with the offset to the sample point; the four
// contributions are blended with the quintic fade 6t^5 - 15t^4 + 10t^3, which keeps the noise
// and its first two derivatives continuous. The value is 0 on every lattice point and lies in
// [-1, 1].
class PerlinNoise {
public:
    explicit PerlinNoise(uint64_t seed);
    // Draws the permutation from `rng`, so several lattices can share one seeded stream.
    explicit PerlinNoise(ChaCha12Rng& rng);

    // Coordinates must lie within +-2^62 (the lattice repeats every 256 units anyway).
    double get(double x, double y) const;

private:
    // The permutation twice in a row, so that hash(i + hash(j)) needs no wrap-around.
    std::array<uint8_t, 512> perm_{};
};

}  // namespace duskmire
