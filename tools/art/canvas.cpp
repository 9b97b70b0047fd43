/*
 * Rasterises simple shapes into an image and a parallel array of part numbers. The fill methods
 * scan a bounding box, test pixel centres and send covered pixels through plot, which keeps both
 * arrays in step; a later shape replaces an earlier one without blending. The edging and outline
 * passes read what has been drawn, so they belong after the shapes they are meant to affect.
 */
#include "art/canvas.h"

#include <algorithm>
#include <cmath>

namespace duskmire::art {

namespace {

// Projects p onto the line and clamps to the ends, which makes capsule ends round. For a = (0, 0),
// b = (10, 0) and p = (13, 4), t is clamped to 1 and the distance is 5. When a equals b, t is 0
// and the capsule becomes a disc.
float distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const Vec2 ap = p - a;
    const float length2 = ab.x * ab.x + ab.y * ab.y;
    const float t = length2 > 0.0F ? std::clamp((ap.x * ab.x + ap.y * ab.y) / length2, 0.0F, 1.0F) : 0.0F;
    const Vec2 closest = a + ab * t;
    return std::hypot(p.x - closest.x, p.y - closest.y);
}

Vec2 centre_of(int x, int y) { return {static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F}; }

}  // namespace

Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

Canvas::Canvas(int width, int height)
    : image_(width, height), parts_(static_cast<std::size_t>(width) * height, 0) {}

void Canvas::plot(int x, int y, Rgba colour, int part) {
    // Shapes may hang over the border; the outside pixels are dropped here.
    if (!image_.contains(x, y)) {
        return;
    }
    image_.set(x, y, colour);
    parts_[static_cast<std::size_t>(y) * width() + x] = part;
}

int Canvas::part(int x, int y) const {
    if (!image_.contains(x, y)) {
        // Zero also marks pixels nothing has painted, so a part numbered 0 cannot be told from
        // empty space by this value alone.
        return 0;
    }
    return parts_[static_cast<std::size_t>(y) * width() + x];
}

void Canvas::fill_rect(int x0, int y0, int x1, int y1, int part, const Shader& shader) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // The shader runs before plot checks the bounds, so it must accept coordinates outside
            // the canvas.
            plot(x, y, shader(x, y), part);
        }
    }
}

void Canvas::fill_ellipse(Vec2 centre, float rx, float ry, int part, const Shader& shader) {
    const int x0 = static_cast<int>(std::floor(centre.x - rx));
    const int x1 = static_cast<int>(std::ceil(centre.x + rx));
    const int y0 = static_cast<int>(std::floor(centre.y - ry));
    const int y1 = static_cast<int>(std::ceil(centre.y + ry));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Vec2 p = centre_of(x, y);
            const float u = (p.x - centre.x) / rx;
            const float v = (p.y - centre.y) / ry;
            if (u * u + v * v <= 1.0F) {
                plot(x, y, shader(x, y), part);
            }
        }
    }
}

void Canvas::fill_capsule(Vec2 a, Vec2 b, float radius, int part, const Shader& shader) {
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - radius));
    const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + radius));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - radius));
    const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + radius));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (distance_to_segment(centre_of(x, y), a, b) <= radius) {
                plot(x, y, shader(x, y), part);
            }
        }
    }
}

void Canvas::edge_part_against_others(int part, Rgba edge, bool left, bool right, bool up, bool down) {
    std::vector<std::pair<int, int>> edges;
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            if (this->part(x, y) != part) {
                continue;
            }
            // Empty neighbours do not count, so the figure's outer border is left to outline.
            // Drawing order is not consulted: a filled neighbour with a different part number is
            // enough.
            auto other = [&](int nx, int ny) { return filled(nx, ny) && this->part(nx, ny) != part; };
            if ((left && other(x - 1, y)) || (right && other(x + 1, y)) || (up && other(x, y - 1)) ||
                (down && other(x, y + 1))) {
                edges.emplace_back(x, y);
            }
        }
    }
    for (auto [x, y] : edges) {
        plot(x, y, edge, part);
    }
}

void Canvas::outline(Rgba colour, float darkness) {
    // Neighbours are read from this copy. Reading the live image would let fresh outline pixels
    // count as figure and spread the line along the scan.
    const Image before = image_;
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            if (before.at(x, y).a != 0) {
                continue;
            }
            // The first opaque neighbour wins, in the order below, left, right, above.
            static constexpr int dx[] = {0, -1, 1, 0};
            static constexpr int dy[] = {1, 0, 0, -1};
            for (int i = 0; i < 4; ++i) {
                const Rgba n = before.at(x + dx[i], y + dy[i]);
                // Partly transparent pixels neither cause an outline nor get covered by one.
                if (n.a == 255) {
                    plot(x, y, darkness > 0.0F ? with_alpha(scaled(n, darkness), 255) : colour, -1);
                    break;
                }
            }
        }
    }
}

}  // namespace duskmire::art
