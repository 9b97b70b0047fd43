#pragma once

#include <vector>

#include "art/rgba.h"

namespace duskmire::art {

// A width x height grid of pixels, rows from the top, all transparent when made.
class Image {
public:
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Pixels outside the image read as transparent; writes outside it are dropped, so the
    // drawing code may overhang the border freely.
    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba c);

    // Copies `source` with its top-left corner at (x, y), transparent pixels included.
    void paste(const Image& source, int x, int y);
    // Each pixel becomes a factor x factor block.
    Image enlarged(int factor) const;

    const std::vector<Rgba>& pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

}  // namespace duskmire::art
