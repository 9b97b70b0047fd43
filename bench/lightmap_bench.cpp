// Headless lightmap benchmark: the game's generated start area (tiles and walls from its seed,
// fullness grids with a lake and a fire in the open air), lit by `LightmapScreen::scan_pass`
// over the view of a window at the landing place, the camera moving a pixel a frame. Prints
// one row per window size and light multiplier: the lightmap's size, and the mean and median
// milliseconds of the whole scan and of its three stages (the "scan", "prop1" and "prop2" the
// game logs), with a checksum of the last frame's light.
//
// Usage: lightmap_bench [--frames N] [--threads N] [--window WxH --quality Q]
//   default: 800x600 and 1920x1080 at quality 1 (m = 2), 3840x2160 at quality 2 (m = 4).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/info.h>

#include "bench_stats.h"
#include "engine/fullness_map.h"
#include "engine/light_position.h"
#include "engine/world_gen.h"
#include "platform/shared.h"
#include "renderer_vulkan/lighting/lighting_layer.h"
#include "renderer_vulkan/lighting/lightmap_screen.h"
#include "renderer_vulkan/visible_area.h"

namespace duskmire {
namespace {

using bench::Clock;
using bench::mean;
using bench::median;
using bench::ms_since;

constexpr uint64_t kSeed = 1251252;
constexpr WorldTilePosition kLanding{47, -64};

struct StartArea {
    TileMap tiles = make_tile_map();
    WallMap walls = make_wall_map();
};

StartArea generate_start_area() {
    auto tiles = Shared<TileMap>::make(make_tile_map());
    auto walls = Shared<WallMap>::make(make_wall_map());
    const WorldGen generator(kSeed);
    for (int32_t x = -1; x <= 3; ++x) {
        for (int32_t y = -1; y <= 3; ++y) generator.generate_chunk(tiles, walls, {x, y});
    }
    return {std::move(*tiles.borrow_mut()), std::move(*walls.borrow_mut())};
}

// Zeroed grids, but a lake of full light cells and a fire above the landing place.
FullnessMap fullness_for(const StartArea& area, uint64_t m) {
    FullnessMap fullness;
    for (int32_t x = -1; x <= 3; ++x) {
        for (int32_t y = -1; y <= 3; ++y) fullness.insert({x, y}, FullnessGrid(fullness_side(m), x, y));
    }
    const int64_t capacity = static_cast<int64_t>(light_cell_capacity(m));
    for (int64_t ty = kLanding.y - 12; ty < kLanding.y - 4; ++ty) {
        for (int64_t tx = kLanding.x - 40; tx < kLanding.x + 40; ++tx) {
            const Tile* tile = get_tile(area.tiles, {tx, ty});
            if (tile == nullptr || tile->kind() != TileKind::Empty) continue;
            FullnessGrid* grid = fullness.get_at(tx, ty);
            for (uint64_t sy = 0; sy < m; ++sy) {
                for (uint64_t sx = 0; sx < m; ++sx) {
                    const uint64_t x = static_cast<uint64_t>(tx - grid->chunk_x * 128) * m + sx;
                    const uint64_t y = static_cast<uint64_t>(ty - grid->chunk_y * 128) * m + sy;
                    FullnessCell& cell = grid->cells[y * grid->side + x];
                    if (tx < kLanding.x + 20) {
                        cell.count = static_cast<uint64_t>(capacity);  // water
                    } else {
                        cell.light = {255, 119, 0};  // fire
                    }
                }
            }
        }
    }
    return fullness;
}

void run(const StartArea& area, uint32_t width, uint32_t height, uint8_t quality, int frames) {
    const uint64_t m = light_multiplier_of(quality);
    const FullnessMap fullness = fullness_for(area, m);
    LightmapScreen lightmap(lighting_view_tiles(static_cast<float>(width)),
                            lighting_view_tiles(static_cast<float>(height)), quality, 0, 0);
    std::vector<double> whole;
    const double camera_x = static_cast<double>(kLanding.x * 32) - width / 2.0;
    const double camera_y = static_cast<double>(kLanding.y * 32) - height / 2.0;
    for (int frame = -10; frame < frames; ++frame) {
        const VisibleArea visible = compute_visible_area(camera_x + frame, camera_y, VISIBLE_MARGIN_TILES);
        lightmap.set_origin(visible.first_tile.x - 10, visible.first_tile.y - 10);
        const Clock::time_point start = Clock::now();
        lightmap.scan_pass(area.tiles, area.walls, fullness);
        if (frame >= 0) whole.push_back(ms_since(start));
    }
    uint64_t checksum = 1469598103934665603ull;
    for (const LightColor& light : lightmap.light()) {
        for (const uint8_t c : light) checksum = (checksum ^ c) * 1099511628211ull;
    }
    std::printf("| %ux%u | %llu | %llux%llu | %.3f | %.3f | %016llx |\n", width, height,
                static_cast<unsigned long long>(m),
                static_cast<unsigned long long>(lightmap.width()),
                static_cast<unsigned long long>(lightmap.height()), mean(whole), median(whole),
                static_cast<unsigned long long>(checksum));
    std::fflush(stdout);
}

}  // namespace
}  // namespace duskmire

int main(int argc, char** argv) {
    int frames = 240;
    int threads = 0;
    unsigned width = 0;
    unsigned height = 0;
    int quality = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--threads") == 0) threads = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--window") == 0) std::sscanf(argv[i + 1], "%ux%u", &width, &height);
        if (std::strcmp(argv[i], "--quality") == 0) quality = std::atoi(argv[i + 1]);
    }
    std::unique_ptr<tbb::global_control> limit;
    if (threads > 0) {
        limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                      threads);
    }
    const duskmire::StartArea area = duskmire::generate_start_area();
    std::printf("%d frames, %d threads; the stages' means follow as the timers log them\n",
                frames, threads > 0 ? threads : tbb::info::default_concurrency());
    std::printf("| window | m | lightmap cells | whole ms (mean) | whole ms (median) | checksum |\n");
    std::printf("|---|---|---|---|---|---|\n");
    if (width > 0 && height > 0) {
        duskmire::run(area, width, height, static_cast<uint8_t>(quality), frames);
        return 0;
    }
    duskmire::run(area, 800, 600, 1, frames);
    duskmire::run(area, 1920, 1080, 1, frames);
    duskmire::run(area, 3840, 2160, 2, frames);
    return 0;
}
