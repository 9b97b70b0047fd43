/*
 * Checks fractal noise by its properties, not by stored sample values. Points come from generators
 * with fixed seeds, so a failure can be repeated. Four tests walk kSettings, so a change to that
 * table changes what they cover; the others build their own settings to isolate one octave, one
 * frequency ratio or one octave count. sample_stats supplies the spread that the range and octave
 * tests judge against.
 */
#include "platform/fractal_noise.h"

#include "platform/noise_sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace duskmire {
namespace {

struct Stats {
    double lowest = 0.0;
    double highest = 0.0;
    double mean = 0.0;
    double deviation = 0.0;
};

// The count must be positive: on an empty vector min_element returns the end iterator, which may
// not be dereferenced, and the mean divides by count. The deviation divides by count, not count -
// 1, so the values 1 and 3 give a mean of 2 and a deviation of sqrt((1 + 1) / 2) = 1.
Stats sample_stats(const FractalNoise& noise, int count) {
    std::mt19937_64 points(5);
    std::uniform_real_distribution<double> coordinate(-64.0, 64.0);
    std::vector<double> values;
    values.reserve(static_cast<size_t>(count));
    // Both draws are arguments of one call, so which is made first is unspecified. The two axes
    // share one range, so the sampled region is the same either way.
    for (int i = 0; i < count; ++i) values.push_back(noise.get(coordinate(points), coordinate(points)));
    Stats stats;
    stats.lowest = *std::min_element(values.begin(), values.end());
    stats.highest = *std::max_element(values.begin(), values.end());
    for (const double v : values) stats.mean += v;
    stats.mean /= count;
    // This needs a second pass, because the squares are taken around the finished mean.
    for (const double v : values) stats.deviation += (v - stats.mean) * (v - stats.mean);
    stats.deviation = std::sqrt(stats.deviation / count);
    return stats;
}

// The settings the world generator uses.
const FractalSettings kSettings[] = {
    {FractalSum::RidgedMulti, 3, 1.0},
    {FractalSum::Fbm, 6, 10.0},
    {FractalSum::Fbm, 6, 1.0},
    {FractalSum::RidgedMulti, 3, 3.0},
};

TEST(FractalNoise, SameSeedAndSettingsGiveSameValues) {
    for (const FractalSettings& settings : kSettings) {
        const FractalNoise first(0xDEADBEEFCAFEull, settings);
        const FractalNoise second(0xDEADBEEFCAFEull, settings);
        std::mt19937_64 points(6);
        std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
        for (int i = 0; i < 5000; ++i) {
            const double x = coordinate(points);
            const double y = coordinate(points);
            // Equality is exact, since the same arithmetic on the same inputs leaves no room for a
            // tolerance. The assertion stops at the first mismatch instead of reporting thousands.
            ASSERT_EQ(first.get(x, y), second.get(x, y));
        }
    }
}

TEST(FractalNoise, DifferentSeedsGiveDifferentNoise) {
    for (const FractalSettings& settings : kSettings) {
        const FractalNoise first(100, settings);
        const FractalNoise second(101, settings);
        // The helper draws 1000 points by default. Up to 99 of them may agree to within 0.001,
        // because two unrelated noises still cross here and there.
        EXPECT_GT(testing_support::count_differing_points(first, second, 10.0, 7), 900);
    }
}

TEST(FractalNoise, ValuesStayWithinUnitRangeWithRealSpread) {
    for (const FractalSettings& settings : kSettings) {
        const Stats stats = sample_stats(FractalNoise(3, settings), 100000);
        SCOPED_TRACE(testing::Message() << "octaves " << settings.octaves << " frequency "
                                        << settings.frequency);
        EXPECT_GE(stats.lowest, -1.0);
        EXPECT_LE(stats.highest, 1.0);
        // The bounds above would also accept a constant 0, so the values must cover more than half
        // of the range from -1 to 1 and must not cluster around one level.
        EXPECT_GT(stats.highest - stats.lowest, 1.0);
        EXPECT_GT(stats.deviation, 0.1);
        // Only the Fbm sum is expected to balance around 0. Ridged values come from a squared,
        // folded noise, which has no such symmetry.
        if (settings.sum == FractalSum::Fbm) {
            EXPECT_NEAR(stats.mean, 0.0, 0.05);
        }
    }
}

TEST(FractalNoise, RidgedValuesPeakAlongTheBaseNoiseZeros) {
    // A single ridged octave is (1 - |n|)^2 rescaled, so it reaches 1 where the base noise
    // crosses zero, for instance on every lattice point.
    const FractalNoise ridged(8, {FractalSum::RidgedMulti, 1, 1.0});
    // A frequency of 1.0 keeps whole coordinates whole: x = -20 samples (-20, -40), where n is 0
    // and (1 - 0)^2 is at its peak. Another frequency could move the samples off the lattice.
    for (int x = -20; x <= 20; x += 3) EXPECT_DOUBLE_EQ(ridged.get(x, 2 * x), 1.0);
}

TEST(FractalNoise, FrequencyScalesTheSampleCoordinates) {
    for (const FractalSum sum : {FractalSum::Fbm, FractalSum::RidgedMulti}) {
        const FractalNoise slow(21, {sum, 4, 1.0});
        const FractalNoise fast(21, {sum, 4, 4.0});
        std::mt19937_64 points(8);
        std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
        for (int i = 0; i < 1000; ++i) {
            const double x = coordinate(points);
            const double y = coordinate(points);
            // The fast noise at 1.25 must match the slow one at 5.0. Multiplying by 4 is exact in
            // binary floating point, so the tolerance only has to cover rounding inside the noise.
            EXPECT_NEAR(fast.get(x, y), slow.get(4.0 * x, 4.0 * y), 1e-12);
        }
    }
}

TEST(FractalNoise, IsContinuous) {
    for (const FractalSettings& settings : kSettings) {
        const FractalNoise noise(17, settings);
        std::mt19937_64 points(9);
        std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
        // The finest octave runs at frequency * 2^(octaves - 1); steps far below its cell
        // size must change the value only slightly.
        const double finest = settings.frequency * std::pow(2.0, settings.octaves - 1);
        // The step is a millionth of the finest cell. Six octaves at frequency 10 give 10 * 32 =
        // 320 and a step of about 3.1e-9, so one bound on the change suits all the settings.
        const double step = 1e-6 / finest;
        for (int i = 0; i < 2000; ++i) {
            const double x = coordinate(points);
            const double y = coordinate(points);
            const double value = noise.get(x, y);
            EXPECT_NEAR(noise.get(x + step, y), value, 1e-4);
            EXPECT_NEAR(noise.get(x, y - step), value, 1e-4);
        }
    }
}

TEST(FractalNoise, OctavesAddFinerDetail) {
    // More octaves add detail at smaller scales: relative to the overall spread of the values,
    // samples a small step apart differ more.
    for (const FractalSum sum : {FractalSum::Fbm, FractalSum::RidgedMulti}) {
        const FractalNoise coarse(33, {sum, 1, 1.0});
        const FractalNoise fine(33, {sum, 6, 1.0});
        // Averages the change over a step of 0.01 in x and divides it by the deviation; without
        // the division, a noise with larger values would count as rougher. The generator restarts
        // from the same seed on each call, so both noises are measured at the same points.
        const auto roughness = [](const FractalNoise& noise) {
            std::mt19937_64 points(10);
            std::uniform_real_distribution<double> coordinate(-20.0, 20.0);
            double change = 0.0;
            for (int i = 0; i < 5000; ++i) {
                const double x = coordinate(points);
                const double y = coordinate(points);
                change += std::abs(noise.get(x + 0.01, y) - noise.get(x, y));
            }
            return change / 5000.0 / sample_stats(noise, 20000).deviation;
        };
        const double coarse_roughness = roughness(coarse);
        const double fine_roughness = roughness(fine);
        EXPECT_GT(fine_roughness, 1.3 * coarse_roughness);
    }
}

}  // namespace
}  // namespace duskmire
