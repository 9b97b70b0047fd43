// The benchmark program run to completion under a virtual X server at 800 x 600.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
    const std::optional<int> code = benchmark.wait_for_exit(540s);
    EXPECT_TRUE(code.has_value()) << "the benchmark did not finish";
    EXPECT_EQ(code.value_or(-1), 0) << benchmark.err();
    return read_file(folder / "benchmark.log");
}

// The benchmark's rates are wall-clock figures of a paced loop that shares the cores with the
// software renderer and whatever else the machine runs: they are printed for reading, never
// judged. The run itself is checked for its structure.
TEST(BenchmarkProgram, RunsEveryScenarioToItsLimitAndLogsTheResults) {
    XvfbSession x(800, 600, XvfbSession::Validation::CoreChecks);
    const std::string log = run_benchmark(x, "run");

    EXPECT_EQ(log.find("an earlier run's line"), std::string::npos);
    size_t position = 0;
    const auto expect_next = [&](const std::string& line) {
        const size_t found = log.find(line, position);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        if (found != std::string::npos) position = found + line.size();
    };
    expect_next("[INFO] Configuring thread pool\n");
    expect_next("[INFO] Generating starting chunks\n");
    for (int n = 1; n <= 8; ++n) {
        expect_next("[INFO] Starting scenario " + std::to_string(n) + "\n");
        expect_next("[INFO] Reached limit: true. ");
    }
    expect_next("[INFO] Finished\n");
    expect_next("[INFO] Results:\n");

    // "Results:" and one line per scenario, in order, each rate finite and above zero.
    const std::vector<std::pair<int, double>> rates = scenario_rates(log);
    ASSERT_EQ(rates.size(), 8u) << log;
    std::cout << "Ticks per second (reported, not judged):";
    for (int n = 1; n <= 8; ++n) {
        const auto [scenario, rate] = rates[n - 1];
        EXPECT_EQ(scenario, n);
        EXPECT_TRUE(std::isfinite(rate) && rate > 0.0) << "scenario " << n << ": " << rate;
        std::cout << " " << scenario << ": " << rate;
    }
    std::cout << std::endl;
    EXPECT_TRUE(x.validation_active());
    EXPECT_EQ(x.validation_messages(), "");

    // Kept for the figures: the whole log beside the build's run folder.
    std::ofstream(testing_support::run_directory().parent_path() / "benchmark-test.log") << log;
}

}  // namespace
}  // namespace duskmire
