// Frame-cost report: where a frame's time goes on this machine's Vulkan driver. Renders the
// game's generated start area (tiles and walls from its seed, sand, water and smoke cells
// around the landing place, the player in the middle of the window) with the real renderer,
// first with no layer at all (the clear-only frame), then adding the layers one at a time in
// their drawing order, and last with every layer. Each frame is rendered, presented and waited
// for, as the game's loop does with one frame in flight. With --scene N it renders one of the
// benchmark's scenes instead, built by the benchmark's own scene code and stepped by the engine
// for some ticks, seen from where the benchmark's camera rests: the material-heavy frames that
// the benchmark draws.
//
// One row per configuration: the median and the range of the whole frame (render call plus the
// wait for its fence), the median render call, and the means of the renderer's own stage timers
// over the same frames ("Obtain Image", the five prep stages, "Update Framebuffer" (recording)
// and "Buffer Execution" (submit and present)), the lightmap's share of "Light Prep" (its
// "scan", "prop1" and "prop2" stages; the rest is the copy and the upload), and the share of the
// window that the last frame's backdrop, material and light draws cover. The step from one row to the next is the cost
// of the added layer; "x clear" is the frame over the clear-only frame.
//
// It prints; it asserts nothing. Run it in the window size to report, under a window manager
// (which makes the full-screen window fill the screen), e.g. (one line)
//   scripts/run_headless.sh --size 1920x1080 --window-manager openbox --
//       sh -c 'cd build/run && ../bench/frame_cost'
// Usage: frame_cost [--frames N] [--row R] [--pool-threads N] [--at X,Y] [--scene N] [--ticks T]
//                   [--idle-ms MS] [--callgrind]
//   default: 240 frames per row, after 30 not counted; --row R: row R alone (0 clear only to
//   7 every layer), e.g. for a profiler; --pool-threads N: the thread pool limited to N threads;
//   --at X,Y: the window centred on tile (X, Y) instead of (45, -58), or for a scene instead of
//   where the player rests; --scene N: benchmark scene N (1 to 8) after T ticks (default 400);
//   --idle-ms MS: a sleep of MS milliseconds (fractions allowed) before every frame, outside the
//   frame's time, as the game's loop sleeps between its ticks: the frame then starts on idle
//   cores (the pool's and the driver's threads asleep) and costs what it costs in the game;
//   --callgrind: for a run under callgrind, any number of counted frames after 5 not counted,
//   and callgrind's counters zeroed before each row's counted frames and dumped after each of
//   them, labelled with the row and the frame: each dump holds one frame's instructions, every
//   thread of the process (the driver's too), figures that the machine's load does not move;
//   the median over a row's frames leaves out a frame that compiled a shader. E.g. (one line)
//     LP_NUM_THREADS=1 scripts/run_headless.sh --size 800x600 -- sh -c 'cd build/run &&
//       valgrind --tool=callgrind ../bench/frame_cost --callgrind --frames 4 --pool-threads 1'
//   then bench/callgrind_rows.sh build/run prints each dump's instructions and label, and
//   bench/callgrind_rows.sh build/run --median each row's median frame.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <tbb/global_control.h>
#include <valgrind/callgrind.h>

#include "bench_stats.h"
#include "benchmark/headless_scene.h"
#include "benchmark/scenarios.h"
#include "client/client_config.h"
#include "engine/fullness_map.h"
#include "engine/material_chunks/material_chunks.h"
#include "engine/world_gen.h"
#include "platform/chacha.h"
#include "platform/shared.h"
#include "renderer_vulkan/vulkan_renderer.h"

namespace duskmire {
namespace {

using bench::Clock;
using bench::median;
using bench::ms_since;

constexpr uint64_t kSeed = 1251250;
// The window's centre by default: the benchmark's scenes lie around here, over the player's
// start place.
int64_t kLandingTileX = 45;
int64_t kLandingTileY = -58;
constexpr int kWarmUpFrames = 30;
constexpr int kCallgrindWarmUpFrames = 5;

// What a frame is drawn from, borrowed for reading.
struct FrameSource {
    const TileMap& tiles;
    const WallMap& walls;
    const FullnessMap& fullness;
    const MaterialChunks& materials;
};

struct GeneratedArea {
    TileMap tiles = make_tile_map();
    WallMap walls = make_wall_map();
    FullnessMap fullness;
    MaterialChunks materials{WorldCallbacks{}, 0};
};

std::unique_ptr<GeneratedArea> generate_area() {
    auto area = std::make_unique<GeneratedArea>();
    auto tiles = Shared<TileMap>::make(make_tile_map());
    auto walls = Shared<WallMap>::make(make_wall_map());
    const WorldGen generator(kSeed);
    for (int32_t x = -1; x <= 3; ++x) {
        for (int32_t y = -1; y <= 3; ++y) {
            generator.generate_chunk(tiles, walls, {x, y});
            area->fullness.insert({x, y}, FullnessGrid(fullness_side(2), x, y));
            area->materials.chunks.insert({x, y}, MaterialChunk(x, y));
        }
    }
    area->tiles = std::move(*tiles.borrow_mut());
    area->walls = std::move(*walls.borrow_mut());
    // Sand, water and smoke over the landing place, only where no block lies.
    ChaCha12Rng rng(3);
    for (int64_t y = (kLandingTileY - 24) * 8; y < (kLandingTileY - 4) * 8; ++y) {
        for (int64_t x = (kLandingTileX - 30) * 8; x < (kLandingTileX + 30) * 8; ++x) {
            const Tile* tile = get_tile(area->tiles, WorldMaterialPosition{x, y}.to_world_tile_position());
            if (tile == nullptr || tile->kind() != TileKind::Empty) continue;
            const int64_t column = x / 8 - kLandingTileX;
            const MaterialKind kind = column < -10 ? MaterialKind::Sand
                                      : column < 10 ? MaterialKind::Water
                                                    : MaterialKind::Smoke;
            MaterialChunk* chunk = area->materials.chunks.get_at(x, y);
            chunk->cells[WorldMaterialPosition{x, y}.to_chunk_material_position(chunk->origin()).index()] =
                make_cell(to_material(kind, rng), UpdateState::NotUpdatedYet);
        }
    }
    return area;
}

// Benchmark scene `number` (1 to 8) built into the benchmark's start chunks and stepped
// `ticks` times. With `centre_on_player`, the window is centred where the benchmark's camera
// rests: the player starts over tile (start_tile_x, start_tile_y) and falls to the first block
// below it; the camera keeps the player's position 48 pixels left of and 92 above the centre.
std::unique_ptr<HeadlessScene> make_scene(int number, int ticks, bool centre_on_player) {
    const StartArea start = generate_start_area();
    auto scene = std::make_unique<HeadlessScene>(start, benchmark_scenarios()[number - 1]);
    for (int tick = 0; tick < ticks; ++tick) scene->step();
    if (centre_on_player) {
        const auto tiles = scene->world().tiles.borrow();
        int64_t ground = BENCHMARK_CONFIG.start_tile_y;
        while (ground < BENCHMARK_CONFIG.start_tile_y + 64) {
            const Tile* tile = get_tile(*tiles, WorldTilePosition{BENCHMARK_CONFIG.start_tile_x + 1, ground});
            if (tile != nullptr && tile->kind() != TileKind::Empty) break;
            ++ground;
        }
        kLandingTileX = BENCHMARK_CONFIG.start_tile_x + 1;  // 48 pixels right of the player
        kLandingTileY = ground;
    }
    return scene;
}

// The stage timers' "Avg <name>: <ms> ms" lines since `sink` was last read: the mean per name
// over the lines.
std::map<std::string, double> stage_means(spdlog::sinks::ringbuffer_sink_mt& sink) {
    std::map<std::string, std::pair<double, int>> sums;
    for (const std::string& line : sink.last_formatted()) {
        const size_t at = line.find("Avg ");
        const size_t colon = line.find(": ", at);
        if (at == std::string::npos || colon == std::string::npos) continue;
        const std::string name = line.substr(at + 4, colon - at - 4);
        auto& [sum, count] = sums[name];
        sum += std::atof(line.c_str() + colon + 2);
        ++count;
    }
    std::map<std::string, double> means;
    for (const auto& [name, sum_count] : sums) means[name] = sum_count.first / sum_count.second;
    return means;
}

// Which layers a row draws, in drawing order.
enum class Layers { None, Background, Wall, Tile, Player, Material, Light, All };

constexpr const char* kRowNames[] = {"clear only", "+ background", "+ wall", "+ tile",
                                     "+ player", "+ material", "+ light", "+ overlay (all)"};

void keep_layers(RenderLayers& layers, Layers keep) {
    const auto at_least = [keep](Layers layer) { return static_cast<int>(keep) >= static_cast<int>(layer); };
    if (!at_least(Layers::Background)) layers.background.reset();
    if (!at_least(Layers::Wall)) layers.wall.reset();
    if (!at_least(Layers::Tile)) layers.tile.reset();
    if (!at_least(Layers::Player)) layers.player.reset();
    if (!at_least(Layers::Material)) layers.material.reset();
    if (!at_least(Layers::Light)) layers.lighting.reset();
    if (!at_least(Layers::All)) layers.overlay.reset();
}

struct Row {
    double frame_median = 0.0, frame_min = 0.0, frame_max = 0.0, call_median = 0.0;
    // The process's processor time per counted frame, every thread (the driver's rasteriser
    // threads too): less sensitive to other load on the machine than the wall-clock figures.
    double cpu_per_frame = 0.0;
    size_t walls = 0, walls_drawn = 0;  // in the last frame's view
    // Window pixels that the last frame's backdrop and light draws cover, in percent of the window.
    double backdrop_drawn = 0.0, material_drawn = 0.0, light_drawn = 0.0;
    double light_dark = 0.0;  // of it, the blocks written black
    Layers layers = Layers::None;
    std::map<std::string, double> stages;
};

std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> fresh_log() {
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
    sink->set_pattern("%v");
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("frame_cost", sink));
    return sink;
}

double process_cpu_ms() {
    return 1e3 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Window pixels covered by rectangles given as two triangles each (six corners, the first and
// the last at opposite corners) of unit-quad coordinates on a quad of `width` × `height` pixels
// placed at `offset`.
double covered_pixels(const std::vector<PositionVertex>& corners, double width, double height,
                      WindowPixelPosition offset, WindowSize size) {
    double pixels = 0.0;
    for (size_t i = 0; i + 5 < corners.size(); i += 6) {
        const double x0 = std::max(0.0, offset.x + corners[i].position[0] * width);
        const double y0 = std::max(0.0, offset.y + corners[i].position[1] * height);
        const double x1 = std::min<double>(offset.x + corners[i + 5].position[0] * width, size.width);
        const double y1 = std::min<double>(offset.y + corners[i + 5].position[1] * height, size.height);
        pixels += std::max(0.0, x1 - x0) * std::max(0.0, y1 - y0);
    }
    return pixels;
}

// Discards what is written to std::cout while it lives.
struct QuietStdout {
    std::streambuf* kept = std::cout.rdbuf(nullptr);
    QuietStdout() = default;
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;
    ~QuietStdout() {
        std::cout.rdbuf(kept);
        std::cout.clear();
    }
};

bool extent_is(VkExtent2D extent, WindowSize size) {
    return extent.width == size.width && extent.height == size.height;
}

Row measure(const FrameSource& area, Layers keep, int frames, bool callgrind,
            std::chrono::microseconds idle, WindowSize& size) {
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink = fresh_log();
    // The renderer's lines about the swapchain's recreation are not part of the report.
    const QuietStdout quiet;
    VulkanRenderer renderer(1);
    keep_layers(renderer.layers(), keep);
    size = renderer.window().size();
    const double camera_x = static_cast<double>(kLandingTileX * 32) - size.width / 2.0;
    const double camera_y = static_cast<double>(kLandingTileY * 32) - size.height / 2.0;
    // The warm-up frames bring every stage timer to a whole report of 120 samples, so that
    // the counted frames' reports hold only their own samples.
    // Under callgrind, a few: the counts need no timer reports and each frame is slow there.
    const int warm_up =
        callgrind ? kCallgrindWarmUpFrames : kWarmUpFrames + (120 - kWarmUpFrames % 120) % 120;
    std::vector<double> whole;
    std::vector<double> calls;
    double cpu_start = 0.0;
    for (int frame = -warm_up; frame < frames; ++frame) {
        if (frame == 0) {
            if (callgrind) CALLGRIND_ZERO_STATS;
            sink = fresh_log();
            cpu_start = process_cpu_ms();
        }
        // The window is made at one size and then fills the screen; the swapchain follows only
        // once a size change is flagged, as the game's loop does on the window's event.
        while (renderer.event_pump().poll_event()) {
        }
        if (!extent_is(renderer.image_extent(), size)) renderer.set_window_resized();
        if (idle.count() > 0) std::this_thread::sleep_for(idle);
        const Clock::time_point start = Clock::now();
        std::optional<FrameFuture> future = renderer.render(
            area.tiles, area.walls, area.fullness, area.materials,
            static_cast<float>(size.width / 2.0 - 24), static_cast<float>(size.height / 2.0 - 46),
            camera_x + (frame % 64), camera_y);
        const double call = ms_since(start);
        if (!future && frame < 0) continue;  // a resize still on its way: warming up anyway
        if (!future || !extent_is(renderer.image_extent(), size)) {
            // E.g. a full-screen window under no window manager: the window stays at the size
            // it was made with while the renderer is told the screen's.
            std::fprintf(stderr,
                         "no frame of the window's size (%ux%u) at %d: drawn at %ux%u; run it "
                         "under a window manager (run_headless.sh --window-manager openbox)\n",
                         size.width, size.height, frame, renderer.image_extent().width,
                         renderer.image_extent().height);
            std::exit(1);
        }
        (void)future->wait();
        if (callgrind && frame >= 0) {
            const std::string label = std::string(kRowNames[static_cast<int>(keep)]) +
                                      ", frame " + std::to_string(frame);
            CALLGRIND_DUMP_STATS_AT(label.c_str());
        }
        if (frame >= 0) {
            whole.push_back(ms_since(start));
            calls.push_back(call);
        }
    }
    Row row;
    row.cpu_per_frame = (process_cpu_ms() - cpu_start) / frames;
    row.layers = keep;
    row.frame_median = median(whole);
    row.frame_min = *std::min_element(whole.begin(), whole.end());
    row.frame_max = *std::max_element(whole.begin(), whole.end());
    row.call_median = median(calls);
    row.stages = stage_means(*sink);
    const double window_pixels = static_cast<double>(size.width) * size.height;
    if (const auto& background = renderer.layers().background) {
        // The picture's 5× quad starts at the window's corner.
        const double pixels = covered_pixels(background->drawn_triangles(),
                                             5.0 * background->texture_width(),
                                             5.0 * background->texture_height(), {0, 0}, size);
        row.backdrop_drawn = 100.0 * pixels / window_pixels;
    }
    if (const auto& material = renderer.layers().material) {
        const double width = 4.0 * static_cast<double>(material->texture_size().width);
        const double height = 4.0 * static_cast<double>(material->texture_size().height);
        row.material_drawn = 100.0 * covered_pixels(material->drawn_triangles(), width, height,
                                                    material->view_offset(), size) /
                             window_pixels;
    }
    if (const auto& lighting = renderer.layers().lighting) {
        double pixels = 0.0;
        for (const LightTexelRect& rect : lighting->drawn_rects()) {
            const std::optional<VkRect2D> scissor = light_scissor(
                rect, lighting->view_offset(), light_cell_pixels(lighting->lightmap()),
                static_cast<float>(size.width), static_cast<float>(size.height));
            if (scissor) {
                pixels += static_cast<double>(scissor->extent.width) * scissor->extent.height;
            }
        }
        row.light_drawn = 100.0 * pixels / window_pixels;
        double dark = 0.0;
        for (const VkRect2D& blocks : lighting->dark_blocks()) {
            dark += static_cast<double>(blocks.extent.width) * blocks.extent.height;
        }
        row.light_dark = 100.0 * dark / window_pixels;
    }
    if (renderer.layers().wall) {
        const auto count = [](const std::vector<WallVertex>& points) {
            return static_cast<size_t>(std::count_if(points.begin(), points.end(),
                                                     [](const WallVertex& p) { return p.wall_id != 0; }));
        };
        row.walls = count(renderer.layers().wall->instances().walls());
        row.walls_drawn = count(renderer.layers().wall->drawn());
    }
    return row;
}

}  // namespace
}  // namespace duskmire

int main(int argc, char** argv) {
    using namespace duskmire;
    int frames = 240;
    int pool_threads = 0;
    int first_row = 0;
    int last_row = static_cast<int>(Layers::All);
    int scene_number = 0;  // 0: the generated start area
    int ticks = 400;
    bool centre_given = false;
    bool callgrind = false;
    std::chrono::microseconds idle{0};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--callgrind") == 0) callgrind = true;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--callgrind") == 0) ++i;
        if (i + 1 >= argc) break;
        if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::max(callgrind ? 1 : 120, std::atoi(argv[i + 1]));
        }
        if (std::strcmp(argv[i], "--at") == 0) {
            long long x = 0, y = 0;
            if (std::sscanf(argv[i + 1], "%lld,%lld", &x, &y) == 2) {
                kLandingTileX = x, kLandingTileY = y;
                centre_given = true;
            }
        }
        if (std::strcmp(argv[i], "--scene") == 0) {
            scene_number = std::clamp(std::atoi(argv[i + 1]), 1, 8);
        }
        if (std::strcmp(argv[i], "--ticks") == 0) ticks = std::max(0, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--pool-threads") == 0) pool_threads = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--idle-ms") == 0) {
            idle = std::chrono::microseconds(std::llround(std::atof(argv[i + 1]) * 1000.0));
        }
        if (std::strcmp(argv[i], "--row") == 0) {
            first_row = last_row = std::clamp(std::atoi(argv[i + 1]), 0, last_row);
        }
    }
    (void)fresh_log();
    std::optional<tbb::global_control> pool_limit;
    if (pool_threads > 0) {
        pool_limit.emplace(tbb::global_control::max_allowed_parallelism,
                           static_cast<size_t>(pool_threads));
    }
    std::unique_ptr<GeneratedArea> generated;
    std::unique_ptr<HeadlessScene> scene;
    if (scene_number == 0) {
        generated = generate_area();
    } else {
        scene = make_scene(scene_number, ticks, !centre_given);
    }
    const char* lp_threads = std::getenv("LP_NUM_THREADS");
    std::vector<Row> rows;
    WindowSize size{};
    for (int keep = first_row; keep <= last_row; ++keep) {
        if (generated) {
            const FrameSource source{generated->tiles, generated->walls, generated->fullness,
                                     generated->materials};
            rows.push_back(measure(source, static_cast<Layers>(keep), frames, callgrind, idle, size));
        } else {
            const auto tiles = scene->world().tiles.borrow();
            const auto walls = scene->world().walls.borrow();
            const auto fullness = scene->fullness().borrow();
            const FrameSource source{*tiles, *walls, *fullness, scene->world().materials};
            rows.push_back(measure(source, static_cast<Layers>(keep), frames, callgrind, idle, size));
        }
    }
    const std::string view =
        scene_number == 0 ? std::string("the start area")
                          : "benchmark scene " + std::to_string(scene_number) + " after " +
                                std::to_string(ticks) + " ticks";
    std::printf("Frame cost of %s at %ux%u centred on tile (%lld, %lld), %d frames a row, "
                "LP_NUM_THREADS=%s (ms; stage columns are means of the renderer's timers)\n",
                view.c_str(), size.width, size.height, static_cast<long long>(kLandingTileX),
                static_cast<long long>(kLandingTileY), frames,
                lp_threads == nullptr ? "default" : lp_threads);
    if (idle.count() > 0) {
        std::printf("Idle %.3f ms before every frame\n", static_cast<double>(idle.count()) / 1000.0);
    }
    std::printf("| layers | frame median | frame min-max | x clear | step | cpu | render call | obtain "
                "| tile prep | light prep | (lightmap) | wall prep | material prep | record "
                "| buffer execution | walls drawn | backdrop drawn | material drawn | light drawn | light dark |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    const double clear = rows.front().frame_median;
    double previous = clear;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const auto stage = [&row](const char* name) {
            const auto found = row.stages.find(name);
            return found == row.stages.end() ? 0.0 : found->second;
        };
        std::printf("| %s | %.2f | %.2f-%.2f | %.2f | %+.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | "
                    "%.2f | %.2f | %.2f | %.2f | %zu of %zu | %.0f %% | %.0f %% | %.0f %% | %.0f %% |\n",
                    kRowNames[static_cast<int>(row.layers)], row.frame_median, row.frame_min, row.frame_max,
                    row.frame_median / clear, row.frame_median - previous, row.cpu_per_frame, row.call_median,
                    stage("Obtain Image"), stage("Tile Prep"), stage("Light Prep"),
                    stage("scan") + stage("prop1") + stage("prop2"), stage("Wall Prep"),
                    stage("Material Prep"), stage("Update Framebuffer"),
                    stage("Buffer Execution"), row.walls_drawn, row.walls, row.backdrop_drawn,
                    row.material_drawn, row.light_drawn, row.light_dark);
        previous = row.frame_median;
    }
    return 0;
}
