/*
 * Multiplies column-major matrices and builds the unit quad's placement from them.
 */
#include "renderer_vulkan/projection.h"

namespace duskmire {

Mat4 mat4_mul(const Mat4& a, const Mat4& b) {
    Mat4 result{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            // k walks along a row of `a` in steps of 4 and down a column of `b` in steps of 1.
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            result[column * 4 + row] = sum;
        }
    }
    return result;
}

Vec4 mat4_apply(const Mat4& m, const Vec4& v) {
    Vec4 result{};
    for (int row = 0; row < 4; ++row) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * v[k];
        result[row] = sum;
    }
    return result;
}

// For offset 200, width 100 and window 800, the quad's right edge goes from 1 to 0.125 + 0.25 =
// 0.375, then to 2 × 0.375 − 1 = −0.25.
Mat4 unit_quad_projection(float offset_x, float offset_y, float quad_width, float quad_height,
                          float window_width, float window_height) {
    const Mat4 t1 = mat4_translation(-1.0f, -1.0f, 0.0f);
    const Mat4 s1 = mat4_scale(2.0f, 2.0f, 1.0f);
    const Mat4 t2 = mat4_translation(offset_x / window_width, offset_y / window_height, 0.0f);
    const Mat4 s2 = mat4_scale(quad_width / window_width, quad_height / window_height, 1.0f);
    return mat4_mul(t1, mat4_mul(s1, mat4_mul(t2, s2)));
}

}  // namespace duskmire
