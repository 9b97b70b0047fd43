/*
 * Checks how a camera position in pixels becomes the first tile to draw and the window position of
 * that tile's corner. The margin is taken off the camera, the result is cut to whole pixels and
 * divided by 32 towards zero, and the offset is 32 times the tile minus the camera. A table pins
 * single cameras, and loops then check the bounds and the window's coverage over ranges of them.
 * The last tests cover a zero margin, NaN and values beyond the integer range.
 */
#include "renderer_vulkan/visible_area.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

// Camera and offset are in pixels, the first tile in tiles. For camera 100 and a margin of two
// tiles, 100 - 64 = 36 lies in tile 1, whose corner is at 32 - 100 = -68.
struct VisibleAreaCase {
    double camera_x;
    double camera_y;
    int64_t offset_x;
    int64_t offset_y;
    int64_t first_x;
    int64_t first_y;
};

class VisibleAreaTable : public testing::TestWithParam<VisibleAreaCase> {};

TEST_P(VisibleAreaTable, GivesOffsetAndFirstTile) {
    const VisibleAreaCase& c = GetParam();
    const VisibleArea area = compute_visible_area(c.camera_x, c.camera_y, VISIBLE_MARGIN_TILES);
    EXPECT_EQ(area.offset, (WindowPixelPosition{c.offset_x, c.offset_y}));
    EXPECT_EQ(area.first_tile, (WorldTilePosition{c.first_x, c.first_y}));
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, VisibleAreaTable,
    testing::Values(
        // Both signs of the margin's start on one camera.
        VisibleAreaCase{100, 50, -68, -50, 1, 0},
        VisibleAreaCase{-10, -100, -54, -60, -2, -5},
        // The margin's start exactly at 0.
        VisibleAreaCase{64, 64, -64, -64, 0, 0},
        // Fractions are dropped towards zero: the corner lands on whole pixels.
        VisibleAreaCase{100.5, 0.25, -68, -33, 1, -1},
        // A camera on a tile border below 64: two tiles back, not one.
        VisibleAreaCase{0, 32, -64, -64, -2, -1},
        // Just inside the negative side: the offset reaches its bound of −33.
        VisibleAreaCase{31, 33, -63, -33, -1, 0},
        // The positive side's bounds: −64 on the grid, −95 one pixel before the next tile.
        VisibleAreaCase{4096, 4127, -64, -95, 126, 126},
        // Far into the negative chunks.
        VisibleAreaCase{-1'000'000, -4096, -64, -64, -31252, -130}));

TEST(VisibleArea, IntegralCameraPutsFirstTileCornerAtItsWindowPosition) {
    for (int camera = -300; camera <= 300; ++camera) {
        const VisibleArea area = compute_visible_area(camera, camera, VISIBLE_MARGIN_TILES);
        ASSERT_EQ(area.offset.x, 32 * area.first_tile.x - camera) << "camera " << camera;
        // This needs floor, as a plain cast would put camera -10 into tile 0 instead of -1.
        const int64_t camera_tile = static_cast<int64_t>(std::floor(camera / 32.0));
        const int64_t tiles_back = camera_tile - area.first_tile.x;
        // From 64 on the margin's start is not negative and division rounds down. Below that it
        // rounds up towards zero, which loses one tile unless the camera is on a border: camera 31
        // starts at -33, which gives tile -1, one back.
        if (camera >= 64) {
            ASSERT_GE(area.offset.x, -95);
            ASSERT_LE(area.offset.x, -64);
            ASSERT_EQ(tiles_back, 2) << "camera " << camera;
        } else {
            ASSERT_GE(area.offset.x, -64);
            ASSERT_LE(area.offset.x, -33);
            ASSERT_EQ(tiles_back, camera % 32 == 0 ? 2 : 1) << "camera " << camera;
        }
    }
}

TEST(VisibleArea, GridOfWindowTilesPlusThreeCoversTheWindow) {
    for (const uint32_t width : {1u, 31u, 32u, 33u, 800u, 801u, 1366u}) {
        // The three extra tiles are just enough: a width of 800 gives 28 tiles or 896 pixels, and
        // the lowest offset of -95 leaves 801. The one pixel over the width makes up for the
        // dropped fraction of the camera.
        const int64_t grid_tiles = static_cast<int64_t>(std::ceil(width / 32.0)) + 3;
        for (double camera = -200.0; camera <= 200.0; camera += 0.75) {
            const VisibleArea area = compute_visible_area(camera, 0.0, VISIBLE_MARGIN_TILES);
            ASSERT_LT(area.offset.x, 0);
            ASSERT_GE(area.offset.x + 32 * grid_tiles, static_cast<int64_t>(width) + 1)
                << "width " << width << ", camera " << camera;
        }
    }
}

TEST(VisibleArea, ZeroMarginStartsAtTheCamerasTile) {
    const VisibleArea area = compute_visible_area(100, 200, 0);
    EXPECT_EQ(area.offset, (WindowPixelPosition{-4, -8}));
    EXPECT_EQ(area.first_tile, (WorldTilePosition{3, 6}));
}

TEST(VisibleArea, NotANumberGivesTheMarginAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN acts like a margin start of 0, leaving tile 0 and two tiles of 32 pixels as the offset.
    const VisibleArea area = compute_visible_area(nan, nan, VISIBLE_MARGIN_TILES);
    EXPECT_EQ(area.offset, (WindowPixelPosition{-64, -64}));
    EXPECT_EQ(area.first_tile, (WorldTilePosition{0, 0}));
}

TEST(VisibleArea, HugeCamerasSaturateTheFirstTile) {
    const VisibleArea area = compute_visible_area(1e300, -1e300, VISIBLE_MARGIN_TILES);
    // The tile itself reaches the limit, not the limit divided by 32, so the division has to come
    // before the conversion to an integer.
    EXPECT_EQ(area.first_tile.x, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(area.first_tile.y, std::numeric_limits<int64_t>::min());
}

}  // namespace
}  // namespace duskmire
