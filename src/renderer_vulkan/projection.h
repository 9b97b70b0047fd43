#pragma once

#include <array>

namespace duskmire {

// A 4 by 4 single-precision matrix, column-major: element (row r, column c) at index
// c × 4 + r, so a translation lies in elements 12, 13 and 14 and a scale on 0, 5 and 10.
using Mat4 = std::array<float, 16>;
using Vec4 = std::array<float, 4>;

constexpr Mat4 mat4_identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

constexpr Mat4 mat4_translation(float x, float y, float z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

constexpr Mat4 mat4_scale(float x, float y, float z) {
    return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
}

// A × B: column j of the result is A times column j of B. Applied to a point, the product
// transforms by B first, then by A.
Mat4 mat4_mul(const Mat4& a, const Mat4& b);

// M × v.
Vec4 mat4_apply(const Mat4& m, const Vec4& v);

// Takes the unit quad onto the `quad_width` × `quad_height` pixels whose top-left corner lies
// at window pixel (`offset_x`, `offset_y`), in clip space: T1 × S1 × T2 × S2 with T1 a
// translation by (−1, −1), S1 a scale by 2, T2 the offset as a fraction of the window and S2
// the quad's size as a fraction of the window.
Mat4 unit_quad_projection(float offset_x, float offset_y, float quad_width, float quad_height,
                          float window_width, float window_height);

}  // namespace duskmire
