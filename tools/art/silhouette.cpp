/*
 * Works out which pixels of a square block are solid and how deep each lies below the surface. The
 * constructor first fills inside_ from the side cuts and the optional carve function, and
 * measure_depth() then derives depth_ from it, so that order has to stay. Sides flagged in sides_
 * are open and get trimmed; the others count as running on into a neighbour, and inside() and
 * depth() also answer for coordinates beyond the block.
 */
#include "art/silhouette.h"

#include <algorithm>
#include <cmath>

#include "art/hash_noise.h"

namespace duskmire::art {

namespace {

// Extra pixels bitten out at position `along` of one edge: smooth noise, so bites come in
// short runs like crumbled earth rather than single-pixel stipple.
int bite(const EdgeStyle& style, uint32_t edge, int along) {
    if (style.roughness <= 0) {
        return 0;
    }
    // Each edge number has its own noise, and one lattice cell spans 2.5 pixels, which gives the
    // runs their length.
    const float n = value_noise(style.seed * 31U + edge, static_cast<float>(along) / 2.5F, 0.5F);
    int extra = n > 0.62F ? 1 : 0;
    if (style.roughness >= 2 && n > 0.8F) {
        extra = 2;
    }
    return extra;
}

bool outside_rounded_corner(float px, float py, float cx, float cy, float radius) {
    return std::hypot(px - cx, py - cy) > radius;
}

}  // namespace

// depth_ takes its length from inside_, so inside_ must be declared before it in the class.
Silhouette::Silhouette(const TileSides& sides, const EdgeStyle& style,
                       const std::function<bool(int, int)>& carve)
    : sides_(sides),
      size_(style.size),
      inside_(static_cast<std::size_t>(style.size) * style.size),
      depth_(inside_.size()) {
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            const bool filled = !cut_by_sides(x, y, style) && !(carve && carve(x, y));
            inside_[static_cast<std::size_t>(y) * size_ + x] = filled ? 1 : 0;
        }
    }
    measure_depth();
}

bool Silhouette::cut_by_sides(int x, int y, const EdgeStyle& style) const {
    const int s = size_;
    const int m = style.margin;
    // With size 32, margin 1 and a bite of 2, the left side loses columns 0 to 2 and the right
    // side 29 to 31.
    if (sides_.left && x < m + bite(style, 0, y)) return true;
    if (sides_.right && x >= s - m - bite(style, 1, y)) return true;
    if (sides_.top && y < m + bite(style, 2, x)) return true;
    if (sides_.bottom && y >= s - m - bite(style, 3, x)) return true;

    const float r = style.corner_radius;
    const float px = static_cast<float>(x) + 0.5F;
    const float py = static_cast<float>(y) + 0.5F;
    // Corner circles are centred margin + r in from each border, and a corner is rounded only when
    // both its sides are open. With margin 1 and r = 4, near is 5: pixel (1, 1) is 4.95 from (5,
    // 5) and is cut, while (2, 2) is 3.54 away and stays.
    const float near = static_cast<float>(m) + r;
    const float far = static_cast<float>(s - m) - r;
    if (sides_.left && sides_.top && px < near && py < near && outside_rounded_corner(px, py, near, near, r)) return true;
    if (sides_.right && sides_.top && px > far && py < near && outside_rounded_corner(px, py, far, near, r)) return true;
    if (sides_.left && sides_.bottom && px < near && py > far && outside_rounded_corner(px, py, near, far, r)) return true;
    if (sides_.right && sides_.bottom && px > far && py > far && outside_rounded_corner(px, py, far, far, r)) return true;
    return false;
}

bool Silhouette::inside(int x, int y) const {
    const bool left_of = x < 0;
    const bool right_of = x >= size_;
    const bool above = y < 0;
    const bool below = y >= size_;
    if (left_of || right_of || above || below) {
        if ((left_of && sides_.left) || (right_of && sides_.right) || (above && sides_.top) ||
            (below && sides_.bottom)) {
            return false;
        }
        // Across a connected side the neighbour goes on with the same profile.
        return inside(std::clamp(x, 0, size_ - 1), std::clamp(y, 0, size_ - 1));
    }
    return inside_[static_cast<std::size_t>(y) * size_ + x] != 0;
}

int Silhouette::depth(int x, int y) const {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) {
        return inside(x, y) ? max_depth : 0;
    }
    return depth_[static_cast<std::size_t>(y) * size_ + x];
}

void Silhouette::measure_depth() {
    auto at = [this](int x, int y) -> uint8_t& { return depth_[static_cast<std::size_t>(y) * size_ + x]; };
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            at(x, y) = inside(x, y) ? max_depth : 0;
        }
    }
    // An inner corner keeps its pixel but draws it as edge, closing the outline that the two
    // neighbouring blocks' open sides bring up to it.
    const int last = size_ - 1;
    // Set between the fill and the passes, so that the passes count on from it: a pixel beside a
    // notch gets 2 at most.
    if (sides_.notch_top_left) at(0, 0) = 1;
    if (sides_.notch_top_right) at(last, 0) = 1;
    if (sides_.notch_bottom_left) at(0, last) = 1;
    if (sides_.notch_bottom_right) at(last, last) = 1;

    auto neighbour = [this](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= size_ || y >= size_) {
            return inside(x, y) ? max_depth : 0;
        }
        return depth_[static_cast<std::size_t>(y) * size_ + x];
    };
    // Notches aside, depth is the number of up, down, left or right steps to the nearest empty
    // pixel, capped at max_depth. Updates in place can run far rightwards and downwards within a
    // pass but move one pixel a pass the other way; as depths stop at max_depth, that many passes
    // settle them.
    for (int pass = 0; pass < max_depth; ++pass) {
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                uint8_t& d = at(x, y);
                if (d == 0) {
                    continue;
                }
                const int nearest = std::min({neighbour(x - 1, y), neighbour(x + 1, y),
                                              neighbour(x, y - 1), neighbour(x, y + 1)});
                d = static_cast<uint8_t>(std::min<int>(d, nearest + 1));
            }
        }
    }
}

}  // namespace duskmire::art
