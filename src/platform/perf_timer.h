#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace duskmire {

// Times one recurring stage and logs the mean of every 120 measurements:
// "Avg <name>: <ms> ms". Main thread only.
class PerfTimer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kSamplesPerReport = 120;

    explicit PerfTimer(std::string name);

    void begin() { start_ = Clock::now(); }
    void end() { record(Clock::now() - start_); }

    // Appends one measurement; the 120th reports and clears.
    void record(std::chrono::nanoseconds sample);
    void report();

    const std::string& name() const { return name_; }
    size_t sample_count() const { return samples_.size(); }

    // The mean in whole microseconds, as milliseconds: 1,234,567 ns -> 1.234. The sum's whole
    // seconds are divided first and their remainder carried into the nanoseconds.
    static double mean_milliseconds(const std::vector<std::chrono::nanoseconds>& samples);

private:
    std::string name_;
    std::vector<std::chrono::nanoseconds> samples_;
    Clock::time_point start_;
};

}  // namespace duskmire
