// Headless engine benchmark: runs each of the eight benchmark scenes in an engine-only world
// (see benchmark/headless_scene.h) for the scene's tick count and prints the mean World::step
// time per tick and per scanned cell, on one thread and on all cores, with a check that both
// runs end with the same cells and the checksum of those cells.
//
// Usage: engine_bench [--threads N] [--ticks N] [--idle-ms MS] [scene numbers...]
//   default: all eight scenes, each at its own tick count, on 1 thread and on all cores;
//   --threads runs only that thread count, --ticks overrides the tick counts (for profiling);
//   --idle-ms sleeps MS milliseconds (fractions allowed) before every timed step, as the game's
//   loop sleeps between its ticks: the step then starts on idle cores and the figures are the
//   ones the game sees (back to back, the default, the cores stay busy and fast).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>

#include "benchmark/headless_scene.h"
#include "benchmark/scenarios.h"
#include "client/client_config.h"
#include "engine/material_chunks/region_scan.h"

namespace duskmire {
namespace {

// Work of one tick as the active regions show it: their number and the cells of their grown
// rectangles, which the step scans.
struct TickLoad {
    double regions = 0.0;
    double cells = 0.0;
};

TickLoad tick_load(const World& world) {
    TickLoad load;
    for (const auto& [key, chunk] : world.materials.chunks) {
        for (const UpdateRegion& region : chunk.regions) {
            if (!region.active) continue;
            const ScanRectangle rect = grow_rectangle(region);
            load.regions += 1.0;
            load.cells += static_cast<double>((rect.max_x - rect.min_x + 1) *
                                              (rect.max_y - rect.min_y + 1));
        }
    }
    return load;
}

struct Run {
    TickLoad load;  // mean per tick
    double mean_ms = 0.0;
    double max_ms = 0.0;
    double ns_per_cell = 0.0;  // all the step time over all scanned cells
    uint64_t checksum = 0;     // of every cell at the end
};

Run run_scene(const StartArea& area, const Scenario& scenario, uint64_t ticks, int threads,
              std::chrono::microseconds idle) {
    HeadlessScene scene(area, scenario);
    Run run;
    tbb::task_arena arena(threads);
    arena.execute([&] {
        using Clock = std::chrono::steady_clock;
        double total_ms = 0.0;
        double total_cells = 0.0;
        for (uint64_t tick = 0; tick < ticks; ++tick) {
            const TickLoad load = tick_load(scene.world());
            total_cells += load.cells;
            run.load.regions += load.regions / static_cast<double>(ticks);
            if (idle.count() > 0) std::this_thread::sleep_for(idle);
            const auto start = Clock::now();
            scene.step();
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            total_ms += ms;
            run.max_ms = std::max(run.max_ms, ms);
        }
        run.load.cells = total_cells / static_cast<double>(ticks);
        run.mean_ms = total_ms / static_cast<double>(ticks);
        run.ns_per_cell = total_cells > 0.0 ? total_ms * 1e6 / total_cells : 0.0;
    });
    run.checksum = scene.cells_checksum();
    return run;
}

const char* scene_name(const Scenario& scenario) {
    static const char* const names[] = {"Empty", "Dirt", "Grass", "Wood", "Stone", "Torch"};
    return names[static_cast<int>(scenario.block)];
}

}  // namespace
}  // namespace duskmire

int main(int argc, char** argv) {
    using namespace duskmire;
    // The phase timers' averages only when asked for (DUSKMIRE_PHASES=1), to keep the table clean.
    const char* phases = std::getenv("DUSKMIRE_PHASES");
    spdlog::set_level(phases != nullptr && phases[0] == '1' ? spdlog::level::info
                                                            : spdlog::level::warn);

    const std::vector<Scenario> scenarios = benchmark_scenarios();
    std::vector<size_t> chosen;
    int only_threads = 0;
    uint64_t tick_override = 0;
    std::chrono::microseconds idle{0};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--threads" && i + 1 < argc) {
            only_threads = std::atoi(argv[++i]);
        } else if (arg == "--ticks" && i + 1 < argc) {
            tick_override = static_cast<uint64_t>(std::atoll(argv[++i]));
        } else if (arg == "--idle-ms" && i + 1 < argc) {
            idle = std::chrono::microseconds(std::llround(std::atof(argv[++i]) * 1000.0));
        } else {
            chosen.push_back(static_cast<size_t>(std::atoi(argv[i])));
        }
    }
    if (chosen.empty()) {
        for (size_t i = 1; i <= scenarios.size(); ++i) chosen.push_back(i);
    }

    const int cores = tbb::info::default_concurrency();
    std::printf("Generating the start chunks (seed %llu)...\n",
                static_cast<unsigned long long>(BENCHMARK_CONFIG.seed));
    const StartArea area = generate_start_area();
    if (idle.count() > 0) {
        std::printf("Idle %.3f ms before every timed step\n",
                    static_cast<double>(idle.count()) / 1000.0);
    }

    if (only_threads != 0) {
        std::printf("\n| scene | threads | ticks | active regions, scanned cells per tick | "
                    "ms/tick (max) | ns/cell | cells checksum |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
    } else {
        std::printf("\n| scene | kind | ticks | active regions, scanned cells per tick | 1 thread "
                    "ms/tick (max) | 1 thread ns/cell | %d threads ms/tick (max) | %d threads "
                    "ns/cell | speedup | same cells | cells checksum |\n",
                    cores, cores);
        std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    }
    for (const size_t n : chosen) {
        if (n < 1 || n > scenarios.size()) continue;
        const Scenario& scenario = scenarios[n - 1];
        const uint64_t ticks = tick_override != 0 ? tick_override : scenario.ticks;
        if (only_threads != 0) {
            const Run run = run_scene(area, scenario, ticks, only_threads, idle);
            std::printf("| %zu | %d | %llu | %.0f, %.0f | %.3f (%.2f) | %.2f | %016llx |\n", n,
                        only_threads, static_cast<unsigned long long>(ticks), run.load.regions,
                        run.load.cells, run.mean_ms, run.max_ms, run.ns_per_cell,
                        static_cast<unsigned long long>(run.checksum));
            std::fflush(stdout);
            continue;
        }
        const Run one = run_scene(area, scenario, ticks, 1, idle);
        const Run all = run_scene(area, scenario, ticks, cores, idle);
        std::printf("| %zu | %s %s | %llu | %.0f, %.0f | %.3f (%.2f) | %.2f | %.3f (%.2f) | %.2f | "
                    "%.2fx | %s | %016llx |\n",
                    n, scene_name(scenario), scenario.is_outline ? "outline" : "checkerboard",
                    static_cast<unsigned long long>(ticks), all.load.regions, all.load.cells,
                    one.mean_ms, one.max_ms, one.ns_per_cell, all.mean_ms, all.max_ms,
                    all.ns_per_cell, one.mean_ms / all.mean_ms,
                    one.checksum == all.checksum ? "yes" : "NO",
                    static_cast<unsigned long long>(one.checksum));
        std::fflush(stdout);
    }
    return 0;
}
