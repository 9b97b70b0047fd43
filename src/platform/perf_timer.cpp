#include "platform/perf_timer.h"

#include "platform/logger.h"
#include "platform/number_text.h"

namespace duskmire {

PerfTimer::PerfTimer(std::string name) : name_(std::move(name)), start_(Clock::now()) {
    samples_.reserve(kSamplesPerReport);
}

void PerfTimer::record(std::chrono::nanoseconds sample) {
    samples_.push_back(sample);
    if (samples_.size() == kSamplesPerReport) report();
}

// The sum is divided as whole seconds and nanoseconds: the seconds by the count, their remainder
// carried into the nanoseconds, each part rounded down on its own. This can come out one
// nanosecond below the total divided at once, which shows when it crosses a whole microsecond.
double PerfTimer::mean_milliseconds(const std::vector<std::chrono::nanoseconds>& samples) {
    constexpr int64_t kNanosPerSecond = 1'000'000'000;
    std::chrono::nanoseconds sum{0};
    for (const auto sample : samples) sum += sample;
    const auto count = static_cast<int64_t>(samples.size());
    const int64_t sum_seconds = sum.count() / kNanosPerSecond;
    const int64_t sum_nanos = sum.count() % kNanosPerSecond;
    const int64_t mean_seconds = sum_seconds / count;
    const int64_t carry = sum_seconds - mean_seconds * count;
    const int64_t mean_nanos = sum_nanos / count + carry * kNanosPerSecond / count;
    const int64_t micros = mean_seconds * 1'000'000 + mean_nanos / 1000;
    return static_cast<double>(micros) / 1000.0;
}

void PerfTimer::report() {
    if (!samples_.empty() && spdlog::default_logger_raw()->should_log(spdlog::level::info)) {
        log_info(log_target::perf, "Avg {}: {} ms", name_, number_text(mean_milliseconds(samples_)));
    }
    samples_.clear();
}

}  // namespace duskmire
