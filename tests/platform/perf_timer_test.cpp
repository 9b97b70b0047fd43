/*
 * Feeds PerfTimer made-up durations and reads back what it logs. The timer reports through the
 * default logger, so the fixture puts one that writes to a string in its place and restores the
 * old one afterwards. A report appears only when a batch of 120 samples is full, and the batch
 * then starts again from nothing.
 */
#include "platform/perf_timer.h"

#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include "platform/logger.h"

namespace duskmire {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Routes the default logger into a string for the test's duration.
class PerfTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = spdlog::default_logger();
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(output_);
        sink->set_formatter(std::make_unique<LineFormatter>());
        auto logger = std::make_shared<spdlog::logger>("perf-test", sink);
        logger->set_level(spdlog::level::info);
        spdlog::set_default_logger(logger);
    }
    // The sink holds only a reference to output_, so the default logger has to let go of it before
    // the fixture's members are destroyed.
    void TearDown() override { spdlog::set_default_logger(previous_); }

    // The prefix is 16 characters: 8 of time, a space, 6 of level and a space. A longer level name
    // such as "[ERROR]" would shift the cut.
    std::string messages() const {
        // Drop the "HH:MM:SS [INFO] " prefix of each line.
        std::istringstream lines(output_.str());
        std::string line;
        std::string result;
        while (std::getline(lines, line)) result += line.substr(16) + "\n";
        return result;
    }

    std::ostringstream output_;
    std::shared_ptr<spdlog::logger> previous_;
};

TEST_F(PerfTimerTest, ReportsEvery120Samples) {
    PerfTimer timer("Engine");
    for (int i = 0; i < 119; ++i) timer.record(milliseconds(1));
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(timer.sample_count(), 119u);
    timer.record(milliseconds(1));
    EXPECT_EQ(messages(), "Avg Engine: 1 ms\n");
    EXPECT_EQ(timer.sample_count(), 0u);
    for (int i = 0; i < 120; ++i) timer.record(microseconds(2500));
    // The output is never cleared, so the first report is still there. A mean of exactly 2.5 shows
    // that no 1 ms sample was carried over.
    EXPECT_EQ(messages(), "Avg Engine: 1 ms\nAvg Engine: 2.5 ms\n");
}

TEST_F(PerfTimerTest, MeanIsTruncatedToWholeMicroseconds) {
    PerfTimer timer("IterBuckets");
    for (int i = 0; i < 60; ++i) {
        timer.record(nanoseconds(1'234'000));
        timer.record(nanoseconds(1'235'134));
    }
    // The mean is (1,234,000 + 1,235,134) / 2 = 1,234,567 ns, which rounding would turn into 1.235
    // ms.
    EXPECT_EQ(messages(), "Avg IterBuckets: 1.234 ms\n");
    EXPECT_DOUBLE_EQ(PerfTimer::mean_milliseconds({nanoseconds(999), nanoseconds(1000)}), 0.0);
}

// Past one second in all, the seconds are divided first and their remainder carried: 120
// samples of 8,334 µs sum to 1 s and 80,000 ns, whose mean comes out as 8,333,999 ns.
TEST_F(PerfTimerTest, MeanDividesWholeSecondsAndCarriesTheRemainder) {
    PerfTimer timer("Engine");
    for (int i = 0; i < 120; ++i) timer.record(microseconds(8'334));
    // One division of the whole sum would give 8,334,000 ns. Dividing 1 s gives 8,333,333 ns and
    // 80,000 ns gives 666, so two dropped fractions push the result below 8,334 µs.
    EXPECT_EQ(messages(), "Avg Engine: 8.333 ms\n");
    EXPECT_DOUBLE_EQ(PerfTimer::mean_milliseconds(std::vector<nanoseconds>(120, microseconds(8'333))),
                     8.333);
}

TEST_F(PerfTimerTest, BelowInfoLevelNothingIsLoggedButSamplesClear) {
    spdlog::default_logger()->set_level(spdlog::level::warn);
    PerfTimer timer("Render");
    for (int i = 0; i < 120; ++i) timer.record(milliseconds(3));
    EXPECT_EQ(messages(), "");
    // The batch empties even when its report is filtered out, so samples do not pile up while
    // logging is quiet.
    EXPECT_EQ(timer.sample_count(), 0u);
}

TEST_F(PerfTimerTest, BeginAndEndMeasureTheSpan) {
    PerfTimer timer("Span");
    timer.begin();
    timer.end();
    // Only the count is checked, since the measured time depends on the machine.
    EXPECT_EQ(timer.sample_count(), 1u);
}

}  // namespace
}  // namespace duskmire
