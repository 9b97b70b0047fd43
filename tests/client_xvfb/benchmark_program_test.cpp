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

TEST(BenchmarkProgram, RunsEveryScenarioAboveOneHundredTicksPerSecond) {
    XvfbSession x(800, 600, XvfbSession::Validation::CoreChecks);
    const std::filesystem::path folder = testing_support::make_run_folder(x.directory());
    std::ofstream(folder / "benchmark.log") << "an earlier run's line\n";
    Program benchmark(testing_support::run_directory() / "benchmark", folder);
    const std::optional<int> code = benchmark.wait_for_exit(300s);
    ASSERT_TRUE(code.has_value()) << "the benchmark did not finish";
    EXPECT_EQ(*code, 0) << benchmark.err();

    const std::string log = read_file(folder / "benchmark.log");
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

    // "Results:" and one line per scenario, in order, each rate above 100.
    const size_t results = log.find("[INFO] Results:\n");
    ASSERT_NE(results, std::string::npos) << log;
    const std::string tail = log.substr(results);
    const std::regex line(" Scenario ([1-8]): Some\\(([0-9]+\\.[0-9]+)\\)");
    int expected = 1;
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), line); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(std::stoi((*it)[1]), expected);
        const double rate = std::stod((*it)[2]);
        EXPECT_GT(rate, 100.0) << "scenario " << expected;
        ++expected;
    }
    EXPECT_EQ(expected, 9) << tail;
    EXPECT_TRUE(x.validation_active());
    EXPECT_EQ(x.validation_messages(), "");

    // Kept for the figures: the whole log beside the build's run folder.
    std::ofstream(testing_support::run_directory().parent_path() / "benchmark-test.log") << log;
}

}  // namespace
}  // namespace duskmire
