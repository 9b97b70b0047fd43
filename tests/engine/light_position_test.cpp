#include "engine/light_position.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace duskmire {
namespace {

struct PositionCase {
    uint64_t multiplier;
    uint64_t x, y;            // chunk-local material cell
    LightCellPosition light;  // expected light cell
};

class LightCellPositionTable : public testing::TestWithParam<PositionCase> {};

TEST_P(LightCellPositionTable, MapsTheMaterialCell) {
    const PositionCase& c = GetParam();
    EXPECT_EQ(light_cell_position(c.x, c.y, c.multiplier), c.light)
        << "m " << c.multiplier << " cell (" << c.x << ", " << c.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Multipliers, LightCellPositionTable,
    testing::Values(
        // m = 1: a light cell is a tile, 8 by 8 material cells.
        PositionCase{1, 0, 0, {0, 0}}, PositionCase{1, 7, 7, {0, 0}},
        PositionCase{1, 8, 7, {1, 0}}, PositionCase{1, 15, 9, {1, 1}},
        PositionCase{1, 1023, 1023, {127, 127}},
        // m = 2: 4 by 4 material cells.
        PositionCase{2, 3, 4, {0, 1}}, PositionCase{2, 15, 9, {3, 2}},
        PositionCase{2, 1023, 1020, {255, 255}}, PositionCase{2, 1019, 0, {254, 0}},
        // m = 4: 2 by 2 material cells.
        PositionCase{4, 2, 3, {1, 1}}, PositionCase{4, 3, 2, {1, 1}},
        PositionCase{4, 15, 9, {7, 4}}, PositionCase{4, 1023, 0, {511, 0}},
        PositionCase{4, 1, 1022, {0, 511}}));

TEST(LightCellPosition, EveryCellOfTheFirstTileLandsInLightCellZeroAtMultiplierOne) {
    for (uint64_t y = 0; y < 8; ++y) {
        for (uint64_t x = 0; x < 8; ++x) {
            EXPECT_EQ(light_cell_position(x, y, 1), (LightCellPosition{0, 0}));
        }
    }
}

TEST(LightCellPosition, CoversTheGridExactly) {
    // Every chunk-local coordinate lands inside the grid, and the last one on its last cell.
    for (const uint64_t m : LIGHT_MULTIPLIERS) {
        for (uint64_t v = 0; v < 1024; ++v) {
            const uint64_t light = light_cell_coordinate(v, m);
            ASSERT_LT(light, fullness_side(m));
            ASSERT_EQ(light, v / (8 / m));
        }
        EXPECT_EQ(light_cell_coordinate(1023, m), fullness_side(m) - 1);
    }
}

TEST(LightCellPosition, OtherMultipliersDivideByTheLightCellWidth) {
    // A width that is no power of two still divides exactly: 32 / 3 = 10 world units.
    EXPECT_EQ(light_cell_coordinate(5, 3), 2u);   // 20 / 10
    EXPECT_EQ(light_cell_coordinate(4, 3), 1u);   // 16 / 10
    EXPECT_EQ(light_cell_coordinate(9, 32), 36u);  // one world unit per light cell
}

TEST(LightCellPosition, MultiplierZeroOrAboveThirtyTwoIsFatal) {
    EXPECT_DEATH(light_cell_coordinate(1, 0), "attempt to divide by zero");
    EXPECT_DEATH(light_cell_coordinate(1, 33), "attempt to divide by zero");
}

TEST(LightMultiplier, FollowsTheScaleIndex) {
    EXPECT_EQ(light_multiplier_of(0), 1u);
    EXPECT_EQ(light_multiplier_of(1), 2u);
    EXPECT_EQ(light_multiplier_of(2), 4u);
    EXPECT_EQ(fullness_side(light_multiplier_of(0)), 128u);
    EXPECT_EQ(fullness_side(light_multiplier_of(1)), 256u);
    EXPECT_EQ(fullness_side(light_multiplier_of(2)), 512u);
    EXPECT_EQ(light_cell_capacity(1), 64u);
    EXPECT_EQ(light_cell_capacity(2), 16u);
    EXPECT_EQ(light_cell_capacity(4), 4u);
    EXPECT_DEATH(light_multiplier_of(3), "index out of bounds: the len is 3 but the index is 3");
}

}  // namespace
}  // namespace duskmire
