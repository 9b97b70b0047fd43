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

double PerfTimer::mean_milliseconds(const std::vector<std::chrono::nanoseconds>& samples) {
    std::chrono::nanoseconds sum{0};
    for (const auto sample : samples) sum += sample;
    const auto mean = sum / static_cast<int64_t>(samples.size());
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(mean).count();
    return static_cast<double>(micros) / 1000.0;
}

void PerfTimer::report() {
    if (!samples_.empty() && spdlog::default_logger_raw()->should_log(spdlog::level::info)) {
        log_info(log_target::perf, "Avg {}: {} ms", name_, number_text(mean_milliseconds(samples_)));
    }
    samples_.clear();
}

}  // namespace duskmire
