/*
 * Turns a seed and a position into repeatable pseudo-random values without stored state. Smooth
 * noise blends hashed lattice corners, and fractal noise sums several such layers; the threshold
 * function uses a fixed table instead.
 */
#include "art/hash_noise.h"

#include <cmath>

namespace duskmire::art {

namespace {

int wrap(int value, int period) {
    if (period <= 0) {
        return value;
    }
    // The remainder keeps the sign of value: with period 8, -1 gives -1 and is moved to 7.
    const int r = value % period;
    return r < 0 ? r + period : r;
}

float smooth(float t) { return t * t * (3.0F - 2.0F * t); }

}  // namespace

uint32_t hash_u32(uint32_t seed, int32_t x, int32_t y) {
    // Two rounds of a 32-bit avalanche mix over the three words.
    uint32_t h = seed * 0x9E3779B9U;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6BU;
    h = (h ^ (h >> 15)) * 0x2C1B3C6DU;
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35U;
    h = (h ^ (h >> 12)) * 0x297A2D39U;
    h ^= h >> 15;
    h *= 0x68E31DA4U;
    h ^= h >> 16;
    return h;
}

float hash_unit(uint32_t seed, int32_t x, int32_t y) {
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(hash_u32(seed, x, y) >> 8) * (1.0F / 16777216.0F);
}

float value_noise(uint32_t seed, float x, float y, int period) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const float tx = smooth(x - fx);
    const float ty = smooth(y - fy);
    auto corner = [&](int dx, int dy) {
        // Wrapping the corners rather than x and y makes the last cell blend into the first
        // without a seam.
        return hash_unit(seed, wrap(x0 + dx, period), wrap(y0 + dy, period));
    };
    const float top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx;
    const float bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

float fractal_noise(uint32_t seed, float x, float y, int octaves, int period) {
    float sum = 0.0F;
    float weight = 1.0F;
    float total = 0.0F;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += value_noise(seed + static_cast<uint32_t>(octave) * 7919U, x, y, period) * weight;
        total += weight;
        x *= 2.0F;
        y *= 2.0F;
        // Doubles along with the coordinates, so every octave repeats over the same original
        // distance.
        period *= 2;
        weight *= 0.5F;
    }
    // Dividing by the summed weights keeps the range of a single layer; octaves must be at least
    // 1.
    return sum / total;
}

float bayer_threshold(int x, int y) {
    static constexpr int matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Masking with 3 also wraps negative positions. Thresholds run from 1/32 to 31/32, never
    // reaching 0 or 1.
    return (static_cast<float>(matrix[y & 3][x & 3]) + 0.5F) / 16.0F;
}

}  // namespace duskmire::art
