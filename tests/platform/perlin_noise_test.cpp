/*
 * Checks Perlin noise by its mathematical properties: repeatable values, a bounded range, zeros on
 * whole coordinates and no jumps between cells. Random points come from fixed seeds, so a failing
 * point turns up again on the next run.
 */
#include "platform/perlin_noise.h"

#include "platform/noise_sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace duskmire {
namespace {

TEST(PerlinNoise, SameSeedGivesSameValues) {
    const PerlinNoise first(42);
    const PerlinNoise second(42);
    std::mt19937_64 points(1);
    std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
    for (int i = 0; i < 10000; ++i) {
        const double x = coordinate(points);
        const double y = coordinate(points);
        ASSERT_EQ(first.get(x, y), second.get(x, y)) << x << ", " << y;
    }
}

TEST(PerlinNoise, DifferentSeedsGiveDifferentNoise) {
    const PerlinNoise first(1);
    const PerlinNoise second(2);
    EXPECT_GT(testing_support::count_differing_points(first, second, 100.0, 2), 900);
}

TEST(PerlinNoise, ValuesStayWithinUnitRangeAndUseIt) {
    const PerlinNoise noise(7);
    std::mt19937_64 points(3);
    std::uniform_real_distribution<double> coordinate(-300.0, 300.0);
    // Starting from 0 hides nothing: if no value were negative, lowest would stay 0 and fail the
    // -0.6 check below.
    double lowest = 0.0;
    double highest = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const double value = noise.get(coordinate(points), coordinate(points));
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_GE(lowest, -1.0);
    EXPECT_LE(highest, 1.0);
    EXPECT_LT(lowest, -0.6);
    EXPECT_GT(highest, 0.6);
}

TEST(PerlinNoise, IsZeroOnLatticePoints) {
    const PerlinNoise noise(9);
    for (int x = -300; x <= 300; x += 7) {
        for (int y = -300; y <= 300; y += 11) {
            // A lattice point has zero offset from its own corner, so that corner's gradient adds
            // nothing, and the other corners have zero weight. The result is therefore exactly 0
            // and needs no tolerance.
            EXPECT_EQ(noise.get(x, y), 0.0) << x << ", " << y;
        }
    }
}

TEST(PerlinNoise, IsContinuousAcrossCellBorders) {
    const PerlinNoise noise(11);
    constexpr double kStep = 1e-6;
    std::mt19937_64 points(4);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    for (int i = 0; i < 5000; ++i) {
        // Half the points sit right on a lattice line, where the cells meet.
        double x = coordinate(points);
        double y = coordinate(points);
        // With x on a whole number, x - kStep falls in the left cell and x + kStep in the right
        // one, so the checks compare values across the border.
        if (i % 2 == 0) x = std::round(x);
        const double value = noise.get(x, y);
        // The bound is ten times the step, which leaves room for the slope of the noise but not
        // for a jump.
        EXPECT_NEAR(noise.get(x - kStep, y), value, 1e-5);
        EXPECT_NEAR(noise.get(x + kStep, y), value, 1e-5);
        EXPECT_NEAR(noise.get(x, y + kStep), value, 1e-5);
    }
}

TEST(PerlinNoise, NegativeAndFarCoordinatesAreFine) {
    const PerlinNoise noise(13);
    // Using c and -c makes one axis negative each time. At -0.5 the cell starts at -1, so
    // truncating towards zero instead of rounding down would pick the wrong cell.
    for (const double c : {-1e9 - 0.5, -256.25, -0.5, 255.75, 1e9 + 0.25}) {
        const double value = noise.get(c, -c);
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_LE(std::abs(value), 1.0);
    }
}

}  // namespace
}  // namespace duskmire
