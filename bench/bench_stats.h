#pragma once

// The few figures the benchmark programs print: wall-clock milliseconds, means and medians.

#include <algorithm>
#include <chrono>
#include <vector>

namespace duskmire::bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double mean(const std::vector<double>& samples) {
    double sum = 0.0;
    for (const double s : samples) sum += s;
    return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

// The upper median: one slow or one lucky sample does not move it.
inline double median(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace duskmire::bench
