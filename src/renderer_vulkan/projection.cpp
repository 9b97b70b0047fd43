#include "renderer_vulkan/projection.h"

namespace duskmire {

Mat4 mat4_mul(const Mat4& a, const Mat4& b) {
    Mat4 result{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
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

}  // namespace duskmire
