// The benchmark program run to completion under a virtual X server at 800 x 600.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "client_xvfb/program.h"
#include "client_xvfb/xvfb_session.h"

namespace duskmire {
namespace {

using namespace std::chrono_literals;
using testing_support::Program;
using testing_support::read_file;
using testing_support::XvfbSession;

// The rates of the " Scenario n: Some(x)" lines after "Results:", in order; empty when the
// message is missing.
std::vector<std::pair<int, double>> scenario_rates(const std::string& log) {
    std::vector<std::pair<int, double>> rates;
    const size_t results = log.find("[INFO] Results:\n");
    if (results == std::string::npos) return rates;
    const std::string tail = log.substr(results);
    const std::regex line(" Scenario ([1-8]): Some\\(([0-9]+\\.[0-9]+)\\)");
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), line);
         it != std::sregex_iterator(); ++it) {
        rates.emplace_back(std::stoi((*it)[1]), std::stod((*it)[2]));
    }
    return rates;
}

// Runs the benchmark to completion in its own run folder and gives its log.
std::string run_benchmark(const XvfbSession& x, const std::string& name) {
    const std::filesystem::path folder =
        testing_support::make_run_folder(x.directory() / name);
    std::ofstream(folder / "benchmark.log") << "an earlier run's line\n";
    Program benchmark(testing_support::run_directory() / "benchmark", folder);
    const std::optional<int> code = benchmark.wait_for_exit(300s);
    EXPECT_TRUE(code.has_value()) << "the benchmark did not finish";
    EXPECT_EQ(code.value_or(-1), 0) << benchmark.err();
    return read_file(folder / "benchmark.log");
}

bool every_rate_above(const std::vector<std::pair<int, double>>& rates, double floor) {
    for (const auto& [scenario, rate] : rates) {
        if (rate <= floor) return false;
    }
    return true;
}

TEST(BenchmarkProgram, RunsEveryScenarioAboveOneHundredTicksPerSecond) {
    XvfbSession x(800, 600, XvfbSession::Validation::CoreChecks);
    std::string log = run_benchmark(x, "first");

    EXPECT_EQ(log.find("an earlier run's line"), std::string::npos);
    for (const char* line : {"[INFO] Configuring thread pool\n", "[INFO] Generating starting chunks\n",
                             "[INFO] Finished\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    size_t position = 0;
    for (int n = 1; n <= 8; ++n) {
        const std::string starting = "[INFO] Starting scenario " + std::to_string(n) + "\n";
        position = log.find(starting, position);
        ASSERT_NE(position, std::string::npos) << starting;
    }

    // "Results:" and one line per scenario, in order.
    std::vector<std::pair<int, double>> rates = scenario_rates(log);
    ASSERT_EQ(rates.size(), 8u) << log;
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(rates[n - 1].first, n);

    // The rates are wall-clock measurements of a paced loop sharing the cores with the software
    // renderer: a run that a burst of other work on the machine pushed under the floor is
    // measured once more, and that second run must hold it in every scenario.
    if (!every_rate_above(rates, 100.0)) {
        std::cout << "First run's rates:\n" << log.substr(log.find("[INFO] Results:")) << "\n";
        log = run_benchmark(x, "second");
        rates = scenario_rates(log);
        ASSERT_EQ(rates.size(), 8u) << log;
    }
    for (const auto& [scenario, rate] : rates) EXPECT_GT(rate, 100.0) << "scenario " << scenario;
    EXPECT_TRUE(x.validation_active());
    EXPECT_EQ(x.validation_messages(), "");

    // Kept for the figures: the whole log beside the build's run folder.
    std::ofstream(testing_support::run_directory().parent_path() / "benchmark-test.log") << log;
}

}  // namespace
}  // namespace duskmire
