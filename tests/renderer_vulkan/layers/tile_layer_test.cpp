/*
 * Checks values the tile layer works out without drawing: its push constants, its size in tiles
 * and what a missing picture leads to. The projection test turns tile corners back into window
 * pixels through to_pixel, then pins single matrix elements. The size test follows a window
 * through the rounding helpers into TileInstances.
 */
#include "renderer_vulkan/layers/tile_layer.h"

#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/swapchain_settings.h"

namespace duskmire {
namespace {

// The window pixel that the projection puts a point on, from clip space.
std::array<float, 2> to_pixel(const Mat4& projection, float x, float y, float w, float h) {
    // Nothing is divided by w, so this holds only for projections that leave w at 1.
    const Vec4 clip = mat4_apply(projection, {x, y, 0.0f, 1.0f});
    return {(clip[0] + 1.0f) * w / 2.0f, (clip[1] + 1.0f) * h / 2.0f};
}

TEST(TilePushConstants, ViewTilesLandOn32PixelSquaresFromTheOffset) {
    const TilePushConstants constants = tile_push_constants({28, 22}, {-68, -50}, 800, 600);
    EXPECT_EQ(constants.map_size, (std::array<int32_t, 2>{28, 22}));
    EXPECT_EQ(constants.gap, (std::array<uint8_t, 8>{}));
    EXPECT_EQ(constants.frames, (std::array<float, 5>{20, 22, 20, 20, 3}));
    struct Case {
        float x, y, px, py;
    };
    // A corner lands on 32 × tile + offset: 27 × 32 − 68 = 796 and 21 × 32 − 50 = 622. The far
    // corner (828, 654) lies beyond 800 × 600, so the view covers the window.
    for (const Case& c : std::vector<Case>{{0, 0, -68, -50}, {1, 1, -36, -18}, {27, 21, 796, 622},
                                           {28, 22, 828, 654}}) {
        const auto pixel = to_pixel(constants.projection, c.x, c.y, 800, 600);
        EXPECT_NEAR(pixel[0], c.px, 1e-3) << c.x << ", " << c.y;
        EXPECT_NEAR(pixel[1], c.py, 1e-3) << c.x << ", " << c.y;
    }
    // Scale on the diagonal, translation in elements 12 and 13.
    EXPECT_FLOAT_EQ(constants.projection[0], 64.0f / 800.0f);
    EXPECT_FLOAT_EQ(constants.projection[5], 64.0f / 600.0f);
    EXPECT_FLOAT_EQ(constants.projection[12], 2.0f * -68.0f / 800.0f - 1.0f);
    EXPECT_FLOAT_EQ(constants.projection[13], 2.0f * -50.0f / 600.0f - 1.0f);
}

TEST(TileLayerSize, ConstructionRoundsDownAndResizesRoundUp) {
    // 1000 / 32 = 31.25 and 600 / 32 = 18.75, so both axes tell the two roundings apart.
    EXPECT_EQ(window_tiles_rounded_down(1000, 600), (TileViewSize{31, 18}));
    EXPECT_EQ(window_size_in_tiles(1000, 600), (TileCount{32, 19}));
    TileInstances instances;
    instances.resize(31, 18);
    EXPECT_EQ(instances.view_size().width, 34u);
    instances.resize(32, 19);
    EXPECT_EQ(instances.view_size().width, 35u);
    EXPECT_EQ(window_tiles_rounded_down(800, 600), (TileViewSize{25, 18}));
    EXPECT_EQ(window_tiles_rounded_down(-1, std::numeric_limits<float>::quiet_NaN()),
              (TileViewSize{0, 0}));
}

TEST(TileLayerPictures, MissingStripStopsWithItsPath) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "duskmire_no_sprites";
    std::filesystem::create_directories(empty);
    // The statement runs in a child process, so the changed working directory does not reach later
    // tests.
    EXPECT_DEATH(
        {
            std::filesystem::current_path(empty);
            read_picture(TILE_TEXTURE_PATHS[5]);
        },
        "Could not load texture file sprites/torch-1.png");
}

}  // namespace
}  // namespace duskmire
