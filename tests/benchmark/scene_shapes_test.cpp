/*
 * Pins the exact tiles and cells that the scene shape helpers produce, including their order,
 * inclusive ends and integer rounding. The expected values are written out as numbers, so a
 * shifted edge or a changed rounding rule fails here directly. Tile shapes come first, then the
 * step from tile to cell coordinates.
 */
#include "benchmark/scene_shapes.h"

#include <gtest/gtest.h>

namespace duskmire {
namespace {

TEST(Vector2Test, TextFormListsBothComponents) {
    EXPECT_EQ(to_string(Vector2{40, -60}), "Vector2 [40, -60]");
    EXPECT_EQ(to_string(Vector2{0, 0}), "Vector2 [0, 0]");
}

// Both ends belong to the line: 45 - 35 + 1 = 11 points.
TEST(LinePointsTest, HorizontalForwardGivesEveryTile) {
    const std::vector<Vector2> points = line_points({35, -70}, {45, -70});
    ASSERT_EQ(points.size(), 11u);
    for (int64_t i = 0; i < 11; ++i) EXPECT_EQ(points[i], (Vector2{35 + i, -70}));
}

// The second line has equal x, so its falling y alone makes it backwards.
TEST(LinePointsTest, BackwardsLinesGiveNothing) {
    EXPECT_TRUE(line_points({45, -70}, {35, -70}).empty());
    EXPECT_TRUE(line_points({35, -61}, {35, -69}).empty());
}

TEST(LinePointsTest, VerticalSteppingOnY) {
    const std::vector<Vector2> points = line_points({45, -69}, {45, -61});
    ASSERT_EQ(points.size(), 9u);
    EXPECT_EQ(points.front(), (Vector2{45, -69}));
    EXPECT_EQ(points.back(), (Vector2{45, -61}));
}

// The line steps along its longer axis and multiplies by a whole-number slope. The steep case is 4
// high and 2 wide, so it steps on y, gives 5 points and keeps x at 0.
TEST(LinePointsTest, DiagonalUsesTruncatedSlope) {
    // Slope 3 / 6 truncates to 0: the points stay on the first row.
    const std::vector<Vector2> points = line_points({0, 0}, {6, 3});
    ASSERT_EQ(points.size(), 7u);
    for (const Vector2& p : points) EXPECT_EQ(p.y, 0);
    const std::vector<Vector2> steep = line_points({0, 0}, {2, 4});
    ASSERT_EQ(steep.size(), 5u);
    EXPECT_EQ(steep[4], (Vector2{0, 4}));  // 2 / 4 truncates to 0
}

// A line from a point to itself has no direction to step in. The pattern needs both points in the
// message in their to_string form; the brackets are escaped because it is a regular expression.
TEST(LinePointsDeathTest, SamePointIsFatal) {
    EXPECT_DEATH(line_points({3, 4}, {3, 4}), "Vector2 \\[3, 4\\], Vector2 \\[3, 4\\]");
}

// The arguments are the left x and the width: 35 and 10 span x 35 to 45, between the fixed rows
// -70 and -60. The order is top row, bottom row, left side, right side. The sides leave out the
// corners, so the total is 11 + 11 + 9 + 9 = 40.
TEST(RectangleOutlineTest, SmallBoxHasFortyBorderTilesInOrder) {
    const std::vector<Vector2> points = rectangle_outline(35, 10);
    ASSERT_EQ(points.size(), 40u);
    for (int64_t i = 0; i < 11; ++i) {
        EXPECT_EQ(points[i], (Vector2{35 + i, -70}));
        EXPECT_EQ(points[11 + i], (Vector2{35 + i, -60}));
    }
    for (int64_t i = 0; i < 9; ++i) {
        EXPECT_EQ(points[22 + i], (Vector2{35, -69 + i}));
        EXPECT_EQ(points[31 + i], (Vector2{45, -69 + i}));
    }
}

// A width of 30 lengthens only the rows, to 31 tiles; the sides stay at 9. Comparing all pairs
// would catch a corner that was listed by both a row and a side.
TEST(RectangleOutlineTest, EachBorderTileOnce) {
    const std::vector<Vector2> points = rectangle_outline(30, 30);
    EXPECT_EQ(points.size(), 31u + 31u + 9u + 9u);
    for (size_t i = 0; i < points.size(); ++i) {
        for (size_t j = i + 1; j < points.size(); ++j) EXPECT_NE(points[i], points[j]);
    }
}

// Blocks and fills alternate along a row, each two tiles from the next of its kind: block 35 of
// the even row is at 6 + 2 * 35 = 76, with its fill at 77. Odd rows start one tile further left,
// which makes the pattern. Both end rows count, so -80 to -60 gives 21.
TEST(CheckerboardTest, ScenarioFiveRows) {
    const std::vector<CheckerboardRow> rows = checkerboard_rows(-80, -60, 5, 36);
    ASSERT_EQ(rows.size(), 21u);
    const CheckerboardRow& even = rows[0];  // y -80
    EXPECT_EQ(even.y, -80);
    EXPECT_EQ(even.block_x(0), 6);
    EXPECT_EQ(even.block_x(35), 76);
    EXPECT_EQ(even.fill_x(0), 7);
    EXPECT_EQ(even.fill_x(35), 77);
    const CheckerboardRow& odd = rows[1];  // y -79
    EXPECT_EQ(odd.y, -79);
    EXPECT_EQ(odd.block_x(0), 5);
    EXPECT_EQ(odd.block_x(35), 75);
    EXPECT_EQ(odd.fill_x(0), 6);
    EXPECT_EQ(odd.fill_x(35), 76);
    EXPECT_EQ(rows.back().y, -60);
    EXPECT_EQ(rows.back().start, 6);
}

// A tile is 8 cells wide and high, and its position maps to its lowest x and y: tile (45, -60)
// gives cell (360, -480), and the cell above is y -481, since y grows downwards. The last case
// checks negative x: -20 becomes -160, and one cell to the right is -159.
TEST(SceneCellsTest, FireCellsDeriveFromTiles) {
    struct Case {
        WorldMaterialPosition got;
        WorldMaterialPosition want;
    };
    const Case cases[] = {
        {cell_above(tile_to_material_position({45, -60})), {360, -481}},
        {cell_above(tile_to_material_position({75, -60})), {600, -481}},
        {cell_above(tile_to_material_position({40, -70})), {320, -561}},
        {cell_left(tile_to_material_position({75, -80})), {599, -640}},
        {cell_right(cell_below(tile_to_material_position({5, -80}))), {41, -639}},
        {cell_above(tile_to_material_position({95, -60})), {760, -481}},
        {cell_above(tile_to_material_position({37, -70})), {296, -561}},
        {cell_left(tile_to_material_position({95, -80})), {759, -640}},
        {cell_right(cell_below(tile_to_material_position({-20, -80}))), {-159, -639}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.x, c.want.x);
        EXPECT_EQ(c.got.y, c.want.y);
    }
}

}  // namespace
}  // namespace duskmire
