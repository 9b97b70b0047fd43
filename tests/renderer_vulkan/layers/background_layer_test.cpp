#include "renderer_vulkan/layers/background_layer.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer_vulkan/picture_blending.h"

namespace duskmire {
namespace {

// A picture drawn without blending and without a discard must cover every pixel it is drawn
// over with its own texels: only one whose every texel is fully opaque.
TEST(PictureBlending, OpaqueAndBinaryAlphaFollowTheTexelsAlpha) {
    struct Case {
        const char* name;
        std::vector<uint8_t> alphas;
        bool opaque, binary;
    };
    const std::vector<Case> cases = {
        {"all opaque", {255, 255, 255}, true, true},
        {"opaque and transparent", {255, 0, 255}, false, true},
        {"one translucent texel", {255, 254, 255}, false, false},
        {"all transparent", {0, 0, 0}, false, true},
    };
    for (const Case& c : cases) {
        Picture picture{static_cast<uint32_t>(c.alphas.size()), 1, {}};
        for (const uint8_t alpha : c.alphas) {
            picture.rgba.insert(picture.rgba.end(), {10, 20, 30, alpha});
        }
        EXPECT_EQ(is_opaque(picture), c.opaque) << c.name;
        EXPECT_EQ(has_binary_alpha(picture), c.binary) << c.name;
    }
}

// A cover from rows of '#' (covered) and '.'.
TileCover cover_of(const std::vector<std::string>& rows) {
    TileCover cover;
    cover.view_size = {static_cast<uint32_t>(rows.front().size()),
                       static_cast<uint32_t>(rows.size())};
    for (const std::string& row : rows) {
        for (const char c : row) cover.covered.push_back(c == '#' ? 1 : 0);
    }
    return cover;
}

// Rectangles in window pixels of a 100 × 60 pixel backdrop, as the layer's triangles.
std::vector<std::array<float, 2>> rectangles(
    std::initializer_list<std::array<float, 4>> pixel_rects) {
    std::vector<PositionVertex> triangles;
    for (const auto& [x0, y0, x1, y1] : pixel_rects) {
        append_rectangle(triangles, x0 / 100.0f, y0 / 60.0f, x1 / 100.0f, y1 / 60.0f);
    }
    std::vector<std::array<float, 2>> corners;
    for (const PositionVertex& v : triangles) corners.push_back(v.position);
    return corners;
}

std::vector<std::array<float, 2>> visible(const TileCover& cover) {
    std::vector<PositionVertex> triangles{{{0.5f, 0.5f}}};  // replaced
    background_visible_triangles(cover, {-10, -20}, 100, 60, triangles);
    std::vector<std::array<float, 2>> corners;
    for (const PositionVertex& v : triangles) corners.push_back(v.position);
    return corners;
}

// Tiles of 32 pixels from (-10, -20): columns at -10, 22, 54, 86; rows at -20, 12, 44. The
// rectangles are cut to the backdrop, and rows with the same uncovered columns merge.
TEST(BackgroundVisibleTriangles, LeaveOutTheCoveredTilesAndStayOnThePicture) {
    EXPECT_EQ(visible(cover_of({"....", ".##.", ".##."})),
              rectangles({{0, 0, 100, 12}, {0, 12, 22, 60}, {86, 12, 100, 60}}));
    EXPECT_EQ(visible(cover_of({"####", "#..#", "####"})), rectangles({{22, 12, 86, 44}}));
    EXPECT_TRUE(visible(cover_of({"####", "####", "####"})).empty());
    // Covered tiles off the picture change nothing on it.
    EXPECT_EQ(visible(cover_of({"....", "....", "####"})), rectangles({{0, 0, 100, 44}}));
}

TEST(BackgroundVisibleTriangles, WithoutACoverOfTheViewTheWholePictureIsDrawn) {
    TileCover unknown;
    unknown.view_size = {4, 3};
    std::vector<PositionVertex> triangles;
    background_visible_triangles(unknown, {-10, -20}, 100, 60, triangles);
    std::vector<std::array<float, 2>> corners;
    for (const PositionVertex& v : triangles) corners.push_back(v.position);
    EXPECT_EQ(corners, rectangles({{0, 0, 100, 60}}));
}

}  // namespace
}  // namespace duskmire
