/*
 * Keeps the pixels in one row-major vector and sends pixel access through the bounds-checked at()
 * and set(), so pasting needs no clipping of its own.
 */
#include "art/image.h"

#include <cstddef>

namespace duskmire::art {

Image::Image(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

Rgba Image::at(int x, int y) const {
    if (!contains(x, y)) {
        return transparent();
    }
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Image::set(int x, int y, Rgba c) {
    if (contains(x, y)) {
        pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
    }
}

void Image::paste(const Image& source, int x, int y) {
    for (int sy = 0; sy < source.height(); ++sy) {
        for (int sx = 0; sx < source.width(); ++sx) {
            set(x + sx, y + sy, source.at(sx, sy));
        }
    }
}

Image Image::enlarged(int factor) const {
    Image result(width_ * factor, height_ * factor);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            // Integer division maps a block back onto its source: with factor 2, result columns 6
            // and 7 both read column 3.
            result.set(x, y, at(x / factor, y / factor));
        }
    }
    return result;
}

}  // namespace duskmire::art
