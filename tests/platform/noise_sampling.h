#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace duskmire::testing_support {

// How many of `count` random points in [-extent, extent)^2 the two noises differ at by more
// than 0.001.
template <class Noise>
int count_differing_points(const Noise& first, const Noise& second, double extent,
                           uint64_t point_seed, int count = 1000) {
    std::mt19937_64 points(point_seed);
    std::uniform_real_distribution<double> coordinate(-extent, extent);
    int differing = 0;
    for (int i = 0; i < count; ++i) {
        const double x = coordinate(points);
        const double y = coordinate(points);
        if (std::abs(first.get(x, y) - second.get(x, y)) > 1e-3) ++differing;
    }
    return differing;
}

}  // namespace duskmire::testing_support
