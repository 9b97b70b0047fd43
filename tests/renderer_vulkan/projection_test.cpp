#include "renderer_vulkan/projection.h"

#include <gtest/gtest.h>

#include "renderer_vulkan/position_vertex.h"
#include "renderer_vulkan/push_constant_data.h"

namespace duskmire {
namespace {

// A matrix with distinct entries 1 to 16 in memory (column-major) order.
Mat4 counting_matrix(float start) {
    Mat4 m{};
    for (int i = 0; i < 16; ++i) m[i] = start + static_cast<float>(i);
    return m;
}

TEST(Mat4Mul, IdentityOnEitherSideKeepsTheMatrix) {
    const Mat4 m = counting_matrix(1);
    EXPECT_EQ(mat4_mul(mat4_identity(), m), m);
    EXPECT_EQ(mat4_mul(m, mat4_identity()), m);
}

TEST(Mat4Mul, MultipliesColumnMajorMatrices) {
    // A = [[1 5 9 13] [2 6 10 14] [3 7 11 15] [4 8 12 16]] (rows), B likewise from 17.
    const Mat4 product = mat4_mul(counting_matrix(1), counting_matrix(17));
    // Column 0 of the product is A × (17, 18, 19, 20); column 3 is A × (29, 30, 31, 32).
    const Mat4 expected{538, 612, 686, 760, 650, 740, 830, 920,
                        762, 868, 974, 1080, 874, 996, 1118, 1240};
    EXPECT_EQ(product, expected);
}

TEST(Mat4Mul, TranslationTimesScaleScalesFirst) {
    const Mat4 t = mat4_translation(10, 20, 30);
    const Mat4 s = mat4_scale(2, 3, 4);
    const Mat4 ts = mat4_mul(t, s);
    EXPECT_EQ(mat4_apply(ts, {1, 1, 0, 1}), (Vec4{12, 23, 30, 1}));
    // The other order translates first.
    EXPECT_EQ(mat4_apply(mat4_mul(s, t), {1, 1, 0, 1}), (Vec4{22, 63, 120, 1}));
    // The translation sits in elements 12 to 14, the scale on the diagonal.
    EXPECT_EQ(ts[12], 10);
    EXPECT_EQ(ts[13], 20);
    EXPECT_EQ(ts[14], 30);
    EXPECT_EQ(ts[0], 2);
    EXPECT_EQ(ts[5], 3);
    EXPECT_EQ(ts[10], 4);
}

TEST(Mat4Mul, IsAssociative) {
    const Mat4 a = counting_matrix(-3);
    const Mat4 b = mat4_translation(1, -2, 0.5f);
    const Mat4 c = mat4_scale(0.5f, 4, 1);
    EXPECT_EQ(mat4_mul(mat4_mul(a, b), c), mat4_mul(a, mat4_mul(b, c)));
}

TEST(Projection, PixelToClipConventionOfAQuadLayer) {
    // A 896 × 696 quad at window pixel (−68, −50) in an 800 × 600 window, composed as the
    // layers do: T1 × S1 × T2 × S2.
    const float w = 800;
    const float h = 600;
    const Mat4 projection = mat4_mul(
        mat4_mul(mat4_mul(mat4_translation(-1, -1, 0), mat4_scale(2, 2, 1)),
                 mat4_translation(-68 / w, -50 / h, 0)),
        mat4_scale(896 / w, 696 / h, 1));
    const Vec4 top_left = mat4_apply(projection, {0, 0, 0, 1});
    const Vec4 bottom_right = mat4_apply(projection, {1, 1, 0, 1});
    EXPECT_FLOAT_EQ(top_left[0], 2 * -68 / w - 1);
    EXPECT_FLOAT_EQ(top_left[1], 2 * -50 / h - 1);  // y = −1 is the top edge: no flip
    EXPECT_FLOAT_EQ(bottom_right[0], 2 * (896 - 68) / w - 1);
    EXPECT_FLOAT_EQ(bottom_right[1], 2 * (696 - 50) / h - 1);
    EXPECT_FLOAT_EQ(top_left[3], 1);
}

TEST(PositionVertex, UnitQuadCornersInTriangleStripOrder) {
    static_assert(sizeof(PositionVertex) == 8);
    const std::array<std::array<float, 2>, 4> expected{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(UNIT_QUAD_CORNERS[i].position, expected[i]);
    const auto bindings = position_vertex_bindings();
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].stride, 8u);
    EXPECT_EQ(bindings[0].rate, VK_VERTEX_INPUT_RATE_VERTEX);
    const auto attributes = position_vertex_attributes();
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].location, 0u);
    EXPECT_EQ(attributes[0].format, VK_FORMAT_R32G32_SFLOAT);
    EXPECT_EQ(attributes[0].offset, 0u);
}

TEST(PushConstantData, ProjectionIsTheWholeBlock) {
    static_assert(sizeof(PushConstantData) == 64);
    PushConstantData data{mat4_translation(1, 2, 3)};
    EXPECT_EQ(data.projection[12], 1);
}

}  // namespace
}  // namespace duskmire
