/*
 * Finds, for each axis on its own, the first tile a frame must cover and the window pixel where
 * that tile starts. Camera 100 with margin 2 gives m = 36, b = 32, tile 1 and offset −4 − 64 =
 * −68, which matches 32 − 100.
 */
#include "renderer_vulkan/visible_area.h"

#include <cmath>
#include <limits>

namespace duskmire {

namespace {

// Truncation towards zero, saturating at the ends of int64_t; NaN gives 0.
int64_t saturating_trunc(double value) {
    // Converting NaN or an out-of-range double to an integer is undefined, so those cases are
    // settled before the cast.
    if (std::isnan(value)) return 0;
    constexpr double kUpper = 9223372036854775808.0;  // 2^63
    if (value >= kUpper) return std::numeric_limits<int64_t>::max();
    if (value < -kUpper) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

struct AxisArea {
    int64_t offset;
    int64_t first_tile;
};

AxisArea compute_axis(double camera, uint64_t margin_tiles) {
    const double margin_pixels = 32.0 * static_cast<double>(margin_tiles);
    const double m = camera - margin_pixels;
    // The remainder keeps the sign of m: camera 50 with margin 2 gives m = −14, b = 0, tile 0 and
    // offset 14 − 64 = −50.
    const double r = std::fmod(m, 32.0);
    const double b = m - r;
    const int64_t offset = saturating_trunc(b - m) - saturating_trunc(margin_pixels);
    return {offset, saturating_trunc(std::floor(b / 32.0))};
}

}  // namespace

VisibleArea compute_visible_area(double camera_x, double camera_y, uint64_t margin_tiles) {
    const AxisArea x = compute_axis(camera_x, margin_tiles);
    const AxisArea y = compute_axis(camera_y, margin_tiles);
    return {{x.offset, y.offset}, {x.first_tile, y.first_tile}};
}

}  // namespace duskmire
