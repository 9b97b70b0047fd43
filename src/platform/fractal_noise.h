#pragma once

#include <cstdint>
#include <vector>

#include "platform/perlin_noise.h"

namespace duskmire {

// How the octaves of a fractal noise are summed.
enum class FractalSum {
    // Fractal Brownian motion: sum of g^o * n_o over the octaves o, divided by the sum of g^o.
    Fbm,
    // Ridged multifractal (Musgrave): s_o = (1 - |n_o|)^2 * w_o with w_0 = 1 and
    // w_(o+1) = min(1, 2 * s_o), so finer octaves add detail mostly along the ridges; the value
    // is 2 * sum(g^o * s_o) / sum(g^o) - 1.
    RidgedMulti,
};

struct FractalSettings {
    FractalSum sum = FractalSum::Fbm;
    int octaves = 6;
    double frequency = 1.0;
    double lacunarity = 2.0;  // frequency ratio between successive octaves
    double gain = 0.5;        // amplitude ratio g between successive octaves
};

// Two-dimensional fractal noise over Perlin octaves. Octave o samples its own lattice (the
// permutations are drawn one after another from a ChaCha12 stream seeded with `seed`) at
// (x, y) * frequency * lacunarity^o and yields n_o in [-1, 1]; the sums above keep the result
// in [-1, 1]. Equal seeds and settings give equal noise.
class FractalNoise {
public:
    FractalNoise(uint64_t seed, const FractalSettings& settings);

    double get(double x, double y) const;

    const FractalSettings& settings() const { return settings_; }

private:
    double fbm(double x, double y) const;
    double ridged(double x, double y) const;

    FractalSettings settings_;
    std::vector<PerlinNoise> octaves_;
    double amplitude_sum_ = 0.0;
};

}  // namespace duskmire
