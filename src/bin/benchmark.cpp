#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "benchmark/scenarios.h"
#include "benchmark/world_snapshot.h"
#include "client/client.h"
#include "client/client_config.h"
#include "platform/fatal.h"
#include "platform/logger.h"
#include "platform/number_text.h"

namespace duskmire {
namespace {

// A read-only folder refuses the removal even when there is no old log, and the log could not
// be written there anyway: the message says so.
void delete_old_log() {
    std::error_code error;
    std::filesystem::remove("./benchmark.log", error);
    if (error && error != std::errc::no_such_file_or_directory) {
        fatal(log_file_fault("benchmark.log", error.message()));
    }
}

std::string results_message(const std::vector<std::optional<double>>& results) {
    std::string message = "Results:";
    for (size_t i = 0; i < results.size(); ++i) {
        message += "\n Scenario " + std::to_string(i + 1) + ": " +
                   optional_text(results[i], [](double tps) { return double_text(tps); });
    }
    return message;
}

}  // namespace

// Eight fixed scenes run through the game's own loop with the input skipped; each one starts
// from the start chunks' tiles and empty materials, and its ticks per second are logged.
void benchmark_main() {
    delete_old_log();
    install_logger("benchmark.log");
    log_info(log_target::benchmark, "Configuring thread pool");
    Client client(BENCHMARK_CONFIG);

    log_info(log_target::benchmark, "Generating starting chunks");
    const StartChunks saved = snapshot_start_chunks(client.world());

    const std::vector<Scenario> scenarios = benchmark_scenarios();
    std::vector<std::optional<double>> results;
    for (size_t i = 0; i < scenarios.size(); ++i) {
        log_info(log_target::benchmark, "Starting scenario {}", i + 1);
        build_scene(client.world(), scenarios[i]);
        results.push_back(client.run(scenarios[i].ticks, /*skip_input=*/true));
        if (i + 1 < scenarios.size()) restore_world(client, saved);
    }

    log_info(log_target::benchmark, "Finished");
    log_info(log_target::benchmark, "{}", results_message(results));
}

}  // namespace duskmire

int main() {
    duskmire::benchmark_main();
    return 0;
}
