#include "renderer_vulkan/layers/material_layer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace duskmire {
namespace {

std::array<float, 2> to_pixel(const Mat4& projection, float u, float v, float w, float h) {
    const Vec4 clip = mat4_apply(projection, {u, v, 0.0f, 1.0f});
    return {(clip[0] + 1.0f) * w / 2.0f, (clip[1] + 1.0f) * h / 2.0f};
}

// At 800 × 600 the 224 × 174 texels make a quad of 896 × 696 pixels from the area's offset, so
// each texel covers the 4 by 4 pixels of its cell.
TEST(MaterialProjection, QuadCoversFourPixelsPerTexelFromTheOffset) {
    const MaterialTextureSize size = material_texture_size(800, 600);
    ASSERT_EQ(size, (MaterialTextureSize{224, 174}));
    const Mat4 projection = material_projection({-68, -50}, size, 800, 600);
    struct Case {
        float u, v, px, py;
    };
    for (const Case& c : std::vector<Case>{{0, 0, -68, -50},
                                           {1, 1, 828, 646},
                                           {1.0f / 224, 1.0f / 174, -64, -46},
                                           {0.5f, 0.5f, 380, 298}}) {
        const auto pixel = to_pixel(projection, c.u, c.v, 800, 600);
        EXPECT_NEAR(pixel[0], c.px, 1e-3) << c.u << ", " << c.v;
        EXPECT_NEAR(pixel[1], c.py, 1e-3) << c.u << ", " << c.v;
    }
}

TEST(MaterialProjection, WideWindowLeavesTheLastColumnUncoveredAtTheLargestOffset) {
    const MaterialTextureSize size = material_texture_size(1366, 768);
    ASSERT_EQ(size.width, 365u);
    const Mat4 projection = material_projection({-95, -64}, size, 1366, 768);
    EXPECT_NEAR(to_pixel(projection, 1, 0, 1366, 768)[0], 1365.0f, 1e-3);
}

TEST(MaterialPushConstants, LayoutMatchesTheShaderBlock) {
    EXPECT_EQ(offsetof(MaterialPushConstants, projection), 0u);
    EXPECT_EQ(offsetof(MaterialPushConstants, is_for_tile_layer), 64u);
    EXPECT_EQ(sizeof(MaterialPushConstants), 68u);
}

// The rectangles, in texels, that `material_span_triangles` draws for rows' spans of an
// 8 × 40 texture (bands of 16 rows: 0-15, 16-31, 32-39).
struct TexelRect {
    uint32_t x0, y0, x1, y1;
    friend bool operator==(const TexelRect&, const TexelRect&) = default;
};

std::vector<TexelRect> drawn_rects(const std::vector<std::pair<size_t, MaterialRowSpan>>& rows) {
    std::vector<MaterialRowSpan> spans(40);
    for (const auto& [row, span] : rows) spans[row] = span;
    std::vector<PositionVertex> triangles = {PositionVertex{{9.0f, 9.0f}}};
    material_span_triangles(spans, {8, 40}, triangles);
    std::vector<TexelRect> rects;
    for (size_t i = 0; i + 5 < triangles.size(); i += 6) {
        // Two triangles of one rectangle: the first corner is its top left, the last its
        // bottom right, and the four between repeat them as the other two corners.
        const auto [u0, v0] = triangles[i].position;
        const auto [u1, v1] = triangles[i + 5].position;
        EXPECT_EQ(triangles[i + 1].position, (std::array<float, 2>{u1, v0}));
        EXPECT_EQ(triangles[i + 2].position, (std::array<float, 2>{u0, v1}));
        EXPECT_EQ(triangles[i + 3].position, (std::array<float, 2>{u0, v1}));
        EXPECT_EQ(triangles[i + 4].position, (std::array<float, 2>{u1, v0}));
        const auto texels = [](float at, float count) {
            return static_cast<uint32_t>(std::lround(at * count));
        };
        rects.push_back({texels(u0, 8), texels(v0, 40), texels(u1, 8), texels(v1, 40)});
    }
    EXPECT_EQ(triangles.size() % 6, 0u);
    return rects;
}

TEST(MaterialSpanTriangles, OneRectangleForEachBandOfRowsWithCells) {
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, MaterialRowSpan>> rows;
        std::vector<TexelRect> expected;
    };
    const std::vector<Case> cases = {
        {"no cells", {}, {}},
        {"the rows of a band from its first to its last with cells, over all their columns",
         {{1, {2, 5}}, {3, {1, 3}}},
         {{1, 1, 5, 4}}},
        {"bands with the same columns whose rows meet make one rectangle",
         {{10, {2, 6}}, {15, {2, 6}}, {16, {3, 4}}, {20, {2, 6}}},
         {{2, 10, 6, 21}}},
        {"bands with other columns",
         {{15, {0, 2}}, {16, {3, 4}}},
         {{0, 15, 2, 16}, {3, 16, 4, 17}}},
        {"bands whose rows do not meet",
         {{5, {1, 2}}, {20, {1, 2}}},
         {{1, 5, 2, 6}, {1, 20, 2, 21}}},
        {"the last band is shorter", {{39, {7, 8}}}, {{7, 39, 8, 40}}},
    };
    for (const Case& c : cases) EXPECT_EQ(drawn_rects(c.rows), c.expected) << c.name;
}

// The corners, in unit-quad coordinates, land on the texels' pixel borders: texel column 2 of
// the 224-texel texture at 800 x 600 begins 8 pixels right of the offset.
TEST(MaterialSpanTriangles, CornersLandOnTexelBorders) {
    const Mat4 projection = material_projection({-68, -50}, {224, 174}, 800.0f, 600.0f);
    const std::array<float, 2> corner = to_pixel(projection, 2.0f / 224.0f, 3.0f / 174.0f, 800, 600);
    EXPECT_NEAR(corner[0], -60.0f, 1e-3f);
    EXPECT_NEAR(corner[1], -38.0f, 1e-3f);
}

}  // namespace
}  // namespace duskmire
