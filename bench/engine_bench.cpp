// Headless engine benchmark: builds each of the eight benchmark scenes into a world of the
// benchmark's generated start chunks (tiles and walls from its seed, empty materials, zeroed
// fullness grids kept current by the client's cell-change listener, as in the game), runs the
// scene's tick count and prints the mean World::step time per tick (the step writing into the
// tick's fullness view, as the game's main loop does), on one thread and on all cores, with a
// check that both runs end with the same cells.
//
// Usage: engine_bench [--threads N] [--ticks N] [scene numbers...]
//   default: all eight scenes, each at its own tick count, on 1 thread and on all cores;
//   --threads runs only that thread count, --ticks overrides the tick counts (for profiling).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>

#include "benchmark/scenarios.h"
#include "engine/cell_change_listener.h"
#include "engine/fullness_map.h"
#include "engine/fullness_view.h"
#include "engine/hooks.h"
#include "engine/light_position.h"
#include "engine/material_chunks/material_chunk.h"
#include "engine/material_chunks/region_scan.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"
#include "engine/world.h"
#include "engine/world_gen.h"

namespace duskmire {
namespace {

constexpr uint64_t kSeed = 1251250;
constexpr uint8_t kScaleIndex = 1;  // the benchmark's light cells per tile edge choice
constexpr int32_t kFirstChunk = -1;
constexpr int32_t kLastChunk = 3;

// The generated start chunks, kept to rebuild a fresh world for every run.
struct StartArea {
    std::vector<TileChunk> tiles;
    std::vector<WallChunk> walls;
};

StartArea generate_start_area() {
    Shared<Hooks> hooks = Shared<Hooks>::make();
    World world(hooks, kSeed);
    const WorldGen generator(kSeed);
    for (int32_t x = kFirstChunk; x <= kLastChunk; ++x) {
        for (int32_t y = kFirstChunk; y <= kLastChunk; ++y) generator.generate_chunk(world, x, y);
    }
    StartArea area;
    for (int32_t x = kFirstChunk; x <= kLastChunk; ++x) {
        for (int32_t y = kFirstChunk; y <= kLastChunk; ++y) {
            area.tiles.push_back(*world.tiles.borrow()->get({x, y}));
            area.walls.push_back(*world.walls.borrow()->get({x, y}));
        }
    }
    return area;
}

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
    uint64_t checksum = 0;  // of every cell at the end
};

uint64_t checksum(const World& world) {
    uint64_t sum = 1469598103934665603ull;
    for (int32_t x = kFirstChunk; x <= kLastChunk; ++x) {
        for (int32_t y = kFirstChunk; y <= kLastChunk; ++y) {
            for (const Cell cell : world.materials.chunks.get({x, y})->cells) {
                sum = (sum ^ cell) * 1099511628211ull;
            }
        }
    }
    return sum;
}

Run run_scene(const StartArea& area, const Scenario& scenario, uint64_t ticks, int threads) {
    Shared<Hooks> hooks = Shared<Hooks>::make();
    auto world = std::make_unique<World>(hooks, kSeed);
    const uint64_t light_multiplier = light_multiplier_of(kScaleIndex);
    Shared<FullnessMap> fullness = Shared<FullnessMap>::make();
    for (const TileChunk& chunk : area.tiles) {
        fullness.borrow_mut()->insert(
            chunk.position,
            FullnessGrid(fullness_side(light_multiplier), chunk.position.x, chunk.position.y));
    }
    hooks.borrow_mut()->cell_changed_hooks.insert(CellChangeListener{fullness, light_multiplier});
    for (const TileChunk& chunk : area.tiles) world->tiles.borrow_mut()->insert(chunk.position, chunk);
    for (const WallChunk& chunk : area.walls) world->walls.borrow_mut()->insert(chunk.position, chunk);
    for (int32_t x = kFirstChunk; x <= kLastChunk; ++x) {
        for (int32_t y = kFirstChunk; y <= kLastChunk; ++y) {
            world->materials.chunks.insert({x, y}, MaterialChunk(x, y));
        }
    }
    build_scene(*world, scenario);

    Run run;
    tbb::task_arena arena(threads);
    arena.execute([&] {
        using Clock = std::chrono::steady_clock;
        double total = 0.0;
        for (uint64_t tick = 0; tick < ticks; ++tick) {
            const TickLoad load = tick_load(*world);
            run.load.cells += load.cells / static_cast<double>(ticks);
            run.load.regions += load.regions / static_cast<double>(ticks);
            const auto start = Clock::now();
            {
                auto grids = fullness.borrow_mut();
                FullnessView view = grids->view();
                view.light_multiplier = light_multiplier;
                world->step(hooks, std::move(view));
            }
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            total += ms;
            run.max_ms = std::max(run.max_ms, ms);
        }
        run.mean_ms = total / static_cast<double>(ticks);
    });
    run.checksum = checksum(*world);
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--threads" && i + 1 < argc) {
            only_threads = std::atoi(argv[++i]);
        } else if (arg == "--ticks" && i + 1 < argc) {
            tick_override = static_cast<uint64_t>(std::atoll(argv[++i]));
        } else {
            chosen.push_back(static_cast<size_t>(std::atoi(argv[i])));
        }
    }
    if (chosen.empty()) {
        for (size_t i = 1; i <= scenarios.size(); ++i) chosen.push_back(i);
    }

    const int cores = tbb::info::default_concurrency();
    std::printf("Generating the start chunks (seed %llu)...\n", static_cast<unsigned long long>(kSeed));
    const StartArea area = generate_start_area();

    std::printf("\n| scene | kind | ticks | active regions, scanned cells per tick | 1 thread ms/tick "
                "(max) | %d threads ms/tick (max) | speedup | same cells | cells checksum |\n",
                cores);
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const size_t n : chosen) {
        if (n < 1 || n > scenarios.size()) continue;
        const Scenario& scenario = scenarios[n - 1];
        const uint64_t ticks = tick_override != 0 ? tick_override : scenario.ticks;
        if (only_threads != 0) {
            const Run run = run_scene(area, scenario, ticks, only_threads);
            std::printf("| %zu | %d threads | %llu ticks | %.0f regions, %.0f cells | "
                        "%.3f ms/tick (max %.2f) | %016llx |\n",
                        n, only_threads, static_cast<unsigned long long>(ticks), run.load.regions,
                        run.load.cells, run.mean_ms, run.max_ms,
                        static_cast<unsigned long long>(run.checksum));
            continue;
        }
        const Run one = run_scene(area, scenario, ticks, 1);
        const Run all = run_scene(area, scenario, ticks, cores);
        std::printf("| %zu | %s %s | %llu | %.0f, %.0f | %.3f (%.2f) | %.3f (%.2f) | %.2fx | %s | "
                    "%016llx |\n",
                    n, scene_name(scenario), scenario.is_outline ? "outline" : "checkerboard",
                    static_cast<unsigned long long>(ticks), all.load.regions, all.load.cells,
                    one.mean_ms, one.max_ms,
                    all.mean_ms, all.max_ms, one.mean_ms / all.mean_ms,
                    one.checksum == all.checksum ? "yes" : "NO",
                    static_cast<unsigned long long>(one.checksum));
        std::fflush(stdout);
    }
    return 0;
}
