#include "benchmark/headless_scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <tbb/info.h>
#include <tbb/task_arena.h>

#include "benchmark/scenarios.h"

namespace duskmire {
namespace {

// The engine's results pinned bit for bit: a short run of every benchmark scene ends with the
// cells, fullness grids and tiles it ended with when these fingerprints were taken. A faster
// step must keep them; a rule change that means to change results updates them knowingly.
// The runs are long enough for the scenes' slow events to happen: acid dissolving stone and
// removing dirt blocks (scene 3), fire spreading through methane and wood (4, 6, 7).
struct SceneCase {
    size_t scene = 0;  // 1 to 8
    uint64_t ticks = 0;
    uint64_t cells = 0;
    uint64_t fullness = 0;
    uint64_t tiles = 0;
};

const SceneCase kCases[] = {
    {1, 120, 0x8e423f34f2619cb3, 0xd8f910173fc2eec3, 0xe429d79284a51254},
    {2, 120, 0xc52f907dc63620a3, 0xf7162b288fb8e019, 0x62c2d4da9e50ed9a},
    {3, 200, 0x9a04535701a4a870, 0x44b4c178be18159d, 0x146afa51ee8d4d69},
    {4, 200, 0x67a474396302a554, 0x4592ce0e6b333fb9, 0xe91d303a53f4dcae},
    {5, 120, 0x704fc55a21254753, 0x621e716a4eeed90d, 0x43758eead5d805ef},
    {6, 200, 0xbf623306f116aae5, 0xddbad39950c7f5ad, 0xaf51d8b44f7e6c4e},
    {7, 200, 0x803d2d288b911d4f, 0x2a71ef4f17af699d, 0x5d8b86b303e16070},
    {8, 120, 0xa15f32e2a251e373, 0x4baf359582c1f363, 0x57d6bf2978d9d5d2},
};

std::string hex(uint64_t value) {
    char text[19];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
    return text;
}

const StartArea& start_area() {
    static const StartArea area = generate_start_area();
    return area;
}

class SceneChecksumTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SceneChecksumTest, EndsBitForBitAsBeforeOnOneThreadAndOnAllCores) {
    const SceneCase& expected = GetParam();
    const std::vector<Scenario> scenarios = benchmark_scenarios();
    const Scenario& scenario = scenarios.at(expected.scene - 1);
    for (const int threads : {1, tbb::info::default_concurrency()}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        HeadlessScene scene(start_area(), scenario);
        tbb::task_arena arena(threads);
        arena.execute([&] {
            for (uint64_t tick = 0; tick < expected.ticks; ++tick) scene.step();
        });
        EXPECT_EQ(hex(scene.cells_checksum()), hex(expected.cells));
        EXPECT_EQ(hex(scene.fullness_checksum()), hex(expected.fullness));
        EXPECT_EQ(hex(scene.tiles_checksum()), hex(expected.tiles));
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneChecksumTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                             return "Scene" + std::to_string(info.param.scene);
                         });

}  // namespace
}  // namespace duskmire
