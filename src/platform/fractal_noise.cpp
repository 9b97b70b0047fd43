/*
 * Sums several Perlin lattices at rising frequency into one value per point. The constructor
 * builds the octaves and the sum of their amplitudes once; each call then walks the octaves in
 * that order and divides by that sum.
 */
#include "platform/fractal_noise.h"

#include <algorithm>
#include <cmath>

#include "platform/fatal.h"

namespace duskmire {

FractalNoise::FractalNoise(uint64_t seed, const FractalSettings& settings) : settings_(settings) {
    if (settings.octaves < 1) fatal("fractal noise needs at least one octave");
    ChaCha12Rng rng(seed);
    octaves_.reserve(static_cast<size_t>(settings.octaves));
    double amplitude = 1.0;
    for (int o = 0; o < settings.octaves; ++o) {
        // All octaves draw from the one generator, so their order decides which permutation each
        // gets.
        octaves_.emplace_back(rng);
        amplitude_sum_ += amplitude;
        amplitude *= settings.gain;
    }
}

double FractalNoise::get(double x, double y) const {
    return settings_.sum == FractalSum::Fbm ? fbm(x, y) : ridged(x, y);
}

double FractalNoise::fbm(double x, double y) const {
    double frequency = settings_.frequency;
    double amplitude = 1.0;
    double total = 0.0;
    for (const PerlinNoise& octave : octaves_) {
        total += amplitude * octave.get(x * frequency, y * frequency);
        frequency *= settings_.lacunarity;
        amplitude *= settings_.gain;
    }
    return total / amplitude_sum_;
}

double FractalNoise::ridged(double x, double y) const {
    double frequency = settings_.frequency;
    double amplitude = 1.0;
    double weight = 1.0;
    double total = 0.0;
    for (const PerlinNoise& octave : octaves_) {
        const double ridge = 1.0 - std::abs(octave.get(x * frequency, y * frequency));
        const double signal = ridge * ridge * weight;
        total += amplitude * signal;
        // A weak signal damps the next octave: noise 0.5 gives ridge 0.5, signal 0.25 and weight
        // 0.5.
        weight = std::min(1.0, 2.0 * signal);
        frequency *= settings_.lacunarity;
        amplitude *= settings_.gain;
    }
    // Maps a total between 0 and the amplitude sum onto -1 to 1.
    return 2.0 * total / amplitude_sum_ - 1.0;
}

}  // namespace duskmire
