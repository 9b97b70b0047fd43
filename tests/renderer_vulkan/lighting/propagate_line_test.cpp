#include "renderer_vulkan/lighting/propagate_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

// A line of cells of one class after a first cell, its light given cell by cell, swept once
// from the first cell towards the end.
struct SweepCase {
    std::string name;
    uint64_t light_multiplier;
    LightColor source;
    LightCell source_cell;
    LightCell others;
    std::vector<LightColor> expected;  // from the source on
};

std::vector<LightColor> gray(std::vector<uint8_t> values) {
    std::vector<LightColor> colors;
    for (const uint8_t v : values) colors.push_back({v, v, v});
    return colors;
}

std::vector<LightColor> sweep(const SweepCase& c, size_t length) {
    std::vector<LightColor> light(length, LightColor{0, 0, 0});
    std::vector<LightCell> cells(length, c.others);
    light[0] = c.source;
    cells[0] = c.source_cell;
    propagate_line(UnsafeSlice<LightColor>(light), cells, 0, length - 1, 1, c.light_multiplier);
    return light;
}

TEST(PropagateLine, FadesByTheClassOfEveryCellItLeaves) {
    const LightCell empty = LightCell::empty();
    const std::vector<SweepCase> cases = {
        {"EmptyAtM1", 1, {255, 255, 255}, empty, empty,
         gray({255, 229, 206, 185, 167, 150, 135, 121, 109, 98, 88, 80})},
        {"EmptyAtM2", 2, {255, 255, 255}, empty, empty, gray({255, 242, 230, 218, 207})},
        {"EmptyAtM4", 4, {255, 255, 255}, empty, empty, gray({255, 248, 242, 236, 230})},
        {"SolidAtM1", 1, {255, 255, 255}, empty, LightCell::solid(),
         gray({255, 229, 137, 82, 49, 29, 17})},
        // Blue passes partly filled cells more easily than red and green.
        {"FullPartialAtM1", 1, {255, 255, 255}, empty, LightCell::partial(64, 64),
         {{255, 255, 255}, {229, 229, 229}, {201, 201, 206}, {177, 177, 185}, {156, 156, 167}}},
        {"TorchAtM2", 2, TORCH_LIGHT, empty, empty, {{255, 219, 143}, {242, 208, 135}, {230, 197, 129}}},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LightColor> light = sweep(c, c.expected.size() + 3);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(light[i], c.expected[i]) << "cell " << i;
        }
    }
}

// At m = 1 the carry of 255 through empty cells floors to 1 for the last time 52 cells after
// the source; the 53rd stays dark, and so does everything after it.
TEST(PropagateLine, EmptyCellsAtM1GoDarkAtThe53rdCell) {
    const std::vector<LightColor> light = sweep(
        {"", 1, {255, 255, 255}, LightCell::empty(), LightCell::empty(), {}}, 80);
    EXPECT_EQ(light[52], (LightColor{1, 1, 1}));
    for (size_t i = 53; i < light.size(); ++i) EXPECT_EQ(light[i], (LightColor{0, 0, 0})) << i;
}

TEST(PropagateLine, NeverLowersACellAndABrighterCellRestartsTheCarry) {
    //                                  0          1             2          3           4
    std::vector<LightColor> light = {{200, 10, 0}, {250, 0, 0}, {0, 0, 0}, {0, 90, 0}, {0, 0, 0}};
    const std::vector<LightCell> cells(light.size(), LightCell::empty());
    propagate_line(UnsafeSlice<LightColor>(light), cells, 0, light.size() - 1, 1, 1);
    // Cell 1 keeps its 250 (more than 200 × 0.9 = 180) and carries on from it: 225, 202.5,
    // 182.25; green restarts at cell 3's 90.
    const std::vector<LightColor> expected = {
        {200, 10, 0}, {250, 9, 0}, {225, 8, 0}, {202, 90, 0}, {182, 81, 0}};
    EXPECT_EQ(light, expected);
}

TEST(PropagateLine, SweepsBackwardsAndAlongColumnsWithANegativeOrWideStep) {
    // A 3 × 3 grid; the middle column swept from the bottom up.
    std::vector<LightColor> light(9, LightColor{0, 0, 0});
    light[7] = {100, 100, 100};
    const std::vector<LightCell> cells(9, LightCell::solid());
    propagate_line(UnsafeSlice<LightColor>(light), cells, 7, 1, -3, 1);
    EXPECT_EQ(light[7], (LightColor{100, 100, 100}));
    EXPECT_EQ(light[4], (LightColor{60, 60, 60}));
    EXPECT_EQ(light[1], (LightColor{36, 36, 36}));
    for (const size_t untouched : {0, 2, 3, 5, 6, 8}) {
        EXPECT_EQ(light[untouched], (LightColor{0, 0, 0})) << untouched;
    }
}

// A channel that goes dark stops at the next dark cell and starts again at the next lit one.
TEST(PropagateLine, StoppedChannelStartsAgainAtTheNextLitCell) {
    std::vector<LightColor> light(30, LightColor{0, 0, 0});
    light[0] = {3, 0, 0};
    light[20] = {0, 0, 50};
    const std::vector<LightCell> cells(light.size(), LightCell::empty());
    propagate_line(UnsafeSlice<LightColor>(light), cells, 0, light.size() - 1, 1, 1);
    // 3, 2.7, 2.43, 2.187, 1.97, 1.77, 1.59, 1.43, 1.29, 1.16, 1.05, 0.94
    const std::vector<uint8_t> red = {3, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 0};
    for (size_t i = 0; i < red.size(); ++i) EXPECT_EQ(light[i][0], red[i]) << i;
    EXPECT_EQ(light[20], (LightColor{0, 0, 50}));
    EXPECT_EQ(light[21], (LightColor{0, 0, 45}));
}

using PropagateLineDeathTest = ::testing::Test;

TEST_F(PropagateLineDeathTest, OverfullCellInTheLightIsFatal) {
    std::vector<LightColor> light = {{255, 255, 255}, {0, 0, 0}};
    const std::vector<LightCell> cells = {LightCell::partial(17, 16), LightCell::empty()};
    EXPECT_DEATH(propagate_line(UnsafeSlice<LightColor>(light), cells, 0, 1, 1, 2),
                 "assertion failed: fullness <= 1.0");
}

// Under a stopped carry a cell's class is not looked at, overfull or not.
TEST(PropagateLine, OverfullCellInTheDarkIsNotRead) {
    std::vector<LightColor> light = {{0, 0, 0}, {0, 0, 0}, {9, 0, 0}, {0, 0, 0}};
    const std::vector<LightCell> cells = {LightCell::empty(), LightCell::partial(5, 4),
                                          LightCell::empty(), LightCell::empty()};
    propagate_line(UnsafeSlice<LightColor>(light), cells, 0, 3, 1, 4);
    EXPECT_EQ(light[3], (LightColor{8, 0, 0}));  // 9 × 0.975
}

TEST_F(PropagateLineDeathTest, LineOutsideTheArraysIsFatal) {
    std::vector<LightColor> light(4, LightColor{0, 0, 0});
    const std::vector<LightCell> cells(4, LightCell::empty());
    EXPECT_DEATH(propagate_line(UnsafeSlice<LightColor>(light), cells, 0, 4, 1, 1),
                 "index out of bounds: the len is 4 but the index is 4");
    EXPECT_DEATH(propagate_line(UnsafeSlice<LightColor>(light), cells, 0, 3, 2, 1),
                 "not reachable");
}

}  // namespace
}  // namespace duskmire
