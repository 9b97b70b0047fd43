// Headless benchmark of the material layer's texture fill: the benchmark's scenes built by its
// own scene code and stepped 400 ticks, their material texture filled as the "Material Prep"
// stage fills it, for the windows of common sizes centred over the benchmark's start tile. Prints
// one row per scene and window size: the texture's size and the median milliseconds of a fill
// on one thread and on the whole pool (the upload is not part of it), with a checksum of the
// last fill's texels.
//
// Usage: material_fill_bench [--frames N] [--scene N]   (default: 400 frames, scenes 5 and 8)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/info.h>

#include "bench_stats.h"
#include "benchmark/headless_scene.h"
#include "benchmark/scenarios.h"
#include "client/client_config.h"
#include "renderer_vulkan/layers/material_texture_fill.h"
#include "renderer_vulkan/visible_area.h"

namespace duskmire {
namespace {

using bench::Clock;
using bench::median;
using bench::ms_since;

struct Fill {
    double ms = 0.0;
    uint64_t checksum = 0;
};

// `frames` fills of the window of `width` × `height` pixels over tile (`tile_x`, `tile_y`), the
// camera moving a pixel a frame, on at most `threads` threads.
Fill time_fill(const MaterialChunkMap& chunks, uint32_t width, uint32_t height, int64_t tile_x,
               int64_t tile_y, int frames, int threads) {
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    const MaterialTextureSize size =
        material_texture_size(static_cast<float>(width), static_cast<float>(height));
    std::vector<uint32_t> texels(size.width * size.height);
    std::vector<MaterialRowSpan> spans(size.height);
    std::vector<double> times;
    for (int frame = -10; frame < frames; ++frame) {
        const VisibleArea area = compute_visible_area(
            static_cast<double>(tile_x * 32) - width / 2.0 + frame % 64,
            static_cast<double>(tile_y * 32) - height / 2.0, VISIBLE_MARGIN_TILES);
        const WorldMaterialPosition origin{area.first_tile.x * 8, area.first_tile.y * 8};
        const Clock::time_point start = Clock::now();
        fill_material_texture(origin, size, chunks, UnsafeSlice<uint32_t>(texels),
                              UnsafeSlice<MaterialRowSpan>(spans));
        if (frame >= 0) times.push_back(ms_since(start));
    }
    uint64_t checksum = 1469598103934665603ull;
    for (const uint32_t texel : texels) checksum = (checksum ^ texel) * 1099511628211ull;
    return {median(times), checksum};
}

void run(const StartArea& start, int scene_number, int frames) {
    HeadlessScene scene(start, benchmark_scenarios()[scene_number - 1]);
    for (int tick = 0; tick < 400; ++tick) scene.step();
    const MaterialChunkMap& chunks = scene.world().materials.chunks;
    const int all = tbb::info::default_concurrency();
    for (const auto& [width, height] : {std::pair{800u, 600u}, std::pair{1280u, 720u},
                                        std::pair{1920u, 1080u}}) {
        const int64_t x = BENCHMARK_CONFIG.start_tile_x + 1;
        const int64_t y = BENCHMARK_CONFIG.start_tile_y;
        const Fill one = time_fill(chunks, width, height, x, y, frames, 1);
        const Fill pool = time_fill(chunks, width, height, x, y, frames, all);
        const MaterialTextureSize size =
            material_texture_size(static_cast<float>(width), static_cast<float>(height));
        std::printf("| %d | %ux%u | %llux%llu | %.3f | %.3f | %016llx |\n", scene_number, width,
                    height, static_cast<unsigned long long>(size.width),
                    static_cast<unsigned long long>(size.height), one.ms, pool.ms,
                    static_cast<unsigned long long>(pool.checksum));
        std::fflush(stdout);
    }
}

}  // namespace
}  // namespace duskmire

int main(int argc, char** argv) {
    int frames = 400;
    int scene = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--scene") == 0) scene = std::atoi(argv[i + 1]);
    }
    const duskmire::StartArea start = duskmire::generate_start_area();
    std::printf("%d frames a row, %d threads in the pool\n", frames,
                tbb::info::default_concurrency());
    std::printf("| scene | window | texels | 1 thread ms (median) | pool ms (median) | checksum |\n");
    std::printf("|---|---|---|---|---|---|\n");
    if (scene >= 1 && scene <= 8) {
        duskmire::run(start, scene, frames);
        return 0;
    }
    for (const int number : {5, 8}) duskmire::run(start, number, frames);
    return 0;
}
