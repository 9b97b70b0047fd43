/*
 * Converts window pixels to view tiles for the grid layers: a count of whole tiles per axis, and
 * the matrix that maps tile units to clip space.
 */
#include "renderer_vulkan/layers/view_grid.h"

namespace duskmire {

TileViewSize window_tiles_rounded_down(float window_width, float window_height) {
    const auto whole_tiles = [](float pixels) {
        const uint64_t tiles = saturating_floor<uint64_t>(pixels) / TILE_SIZE;
        // Clamped before narrowing, so a huge count cannot wrap.
        return static_cast<uint32_t>(std::min<uint64_t>(tiles, UINT32_MAX));
    };
    return {whole_tiles(window_width), whole_tiles(window_height)};
}

Mat4 view_tile_projection(WindowPixelPosition view_offset, float window_width,
                          float window_height) {
    const float tile = static_cast<float>(TILE_SIZE);
    const Mat4 scale = mat4_scale(2.0f * tile / window_width, 2.0f * tile / window_height, 1.0f);
    // At 1280 pixels and offset −16, x = 1 gives 0.05 − 1.025 = −0.975, which is pixel 16.
    const Mat4 translation =
        mat4_translation(2.0f * static_cast<float>(view_offset.x) / window_width - 1.0f,
                         2.0f * static_cast<float>(view_offset.y) / window_height - 1.0f, 0.0f);
    return mat4_mul(translation, scale);
}

}  // namespace duskmire
