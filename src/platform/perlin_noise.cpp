#include "platform/perlin_noise.h"

#include <cstddef>
#include <numeric>
#include <utility>

namespace duskmire {
namespace {

// Unbiased draw in [0, bound) by rejection of the short last stretch of the 32-bit range.
uint32_t draw_below(ChaCha12Rng& rng, uint32_t bound) {
    const uint32_t reject_below = (0u - bound) % bound;  // 2^32 mod bound
    while (true) {
        const uint32_t value = rng.next_u32();
        if (value >= reject_below) return value % bound;
    }
}

inline double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

inline double lerp(double t, double a, double b) { return a + t * (b - a); }

// The eight gradients, looked up rather than switched on: the hash is random, so a branch per
// corner would mostly mispredict.
constexpr double kGradientX[8] = {1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 0.0, 0.0};
constexpr double kGradientY[8] = {1.0, 1.0, -1.0, -1.0, 0.0, 0.0, 1.0, -1.0};

inline double gradient(uint8_t hash, double x, double y) {
    return kGradientX[hash & 7] * x + kGradientY[hash & 7] * y;
}

// Floor as an integer without a library call; exact for |v| < 2^63.
inline int64_t floor_to_int(double v) {
    const auto truncated = static_cast<int64_t>(v);
    return v < static_cast<double>(truncated) ? truncated - 1 : truncated;
}

}  // namespace

PerlinNoise::PerlinNoise(uint64_t seed) {
    ChaCha12Rng rng(seed);
    *this = PerlinNoise(rng);
}

PerlinNoise::PerlinNoise(ChaCha12Rng& rng) {
    std::array<uint8_t, 256> order{};
    std::iota(order.begin(), order.end(), uint8_t{0});
    for (uint32_t i = 255; i > 0; --i) {
        const uint32_t j = draw_below(rng, i + 1);
        std::swap(order[i], order[j]);
    }
    for (std::size_t i = 0; i < 512; ++i) perm_[i] = order[i & 255];
}

double PerlinNoise::get(double x, double y) const {
    const int64_t cell_x = floor_to_int(x);
    const int64_t cell_y = floor_to_int(y);
    // Only the low 8 bits of the cell index matter for the hash.
    const auto ix = static_cast<uint32_t>(cell_x) & 255u;
    const auto iy = static_cast<uint32_t>(cell_y) & 255u;
    const double dx = x - static_cast<double>(cell_x);
    const double dy = y - static_cast<double>(cell_y);
    const double u = fade(dx);
    const double v = fade(dy);

    const uint32_t a = perm_[ix] + iy;
    const uint32_t b = perm_[ix + 1] + iy;
    const double bottom = lerp(u, gradient(perm_[a], dx, dy), gradient(perm_[b], dx - 1.0, dy));
    const double top =
        lerp(u, gradient(perm_[a + 1], dx, dy - 1.0), gradient(perm_[b + 1], dx - 1.0, dy - 1.0));
    return lerp(v, bottom, top);
}

}  // namespace duskmire
