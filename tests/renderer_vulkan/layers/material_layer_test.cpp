#include "renderer_vulkan/layers/material_layer.h"

#include <gtest/gtest.h>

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

// Rows with equal spans make one rectangle; empty rows none. Its corners, in unit-quad
// coordinates, land on the texels' pixel borders.
TEST(MaterialSpanTriangles, OneRectangleForEachRunOfRowsWithOneSpan) {
    const std::vector<MaterialRowSpan> spans = {{2, 5}, {2, 5}, {0, 0}, {1, 3}};
    std::vector<PositionVertex> triangles = {PositionVertex{{9.0f, 9.0f}}};
    material_span_triangles(spans, {8, 4}, triangles);
    const auto rectangle = [](float u0, float v0, float u1, float v1) {
        return std::vector<std::array<float, 2>>{{u0, v0}, {u1, v0}, {u0, v1},
                                                 {u0, v1}, {u1, v0}, {u1, v1}};
    };
    std::vector<std::array<float, 2>> expected = rectangle(0.25f, 0.0f, 0.625f, 0.5f);
    const std::vector<std::array<float, 2>> last = rectangle(0.125f, 0.75f, 0.375f, 1.0f);
    expected.insert(expected.end(), last.begin(), last.end());
    std::vector<std::array<float, 2>> actual;
    for (const PositionVertex& vertex : triangles) actual.push_back(vertex.position);
    EXPECT_EQ(actual, expected);

    // Texel column 2 of the 224-texel texture at 800 x 600 begins 8 pixels right of the offset.
    const Mat4 projection = material_projection({-68, -50}, {224, 174}, 800.0f, 600.0f);
    const std::array<float, 2> corner = to_pixel(projection, 2.0f / 224.0f, 3.0f / 174.0f, 800, 600);
    EXPECT_NEAR(corner[0], -60.0f, 1e-3f);
    EXPECT_NEAR(corner[1], -38.0f, 1e-3f);

    material_span_triangles(std::vector<MaterialRowSpan>(4), {8, 4}, triangles);
    EXPECT_TRUE(triangles.empty());
}

}  // namespace
}  // namespace duskmire
