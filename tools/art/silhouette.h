#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "art/tile_sides.h"

namespace duskmire::art {

// How the open sides of a square frame are cut.
struct EdgeStyle {
    int size = 16;               // frame edge in pixels
    int margin = 0;              // distance of an open side's edge from the frame border
    float corner_radius = 3.5F;  // rounding where two open sides meet
    int roughness = 0;           // up to this many extra pixels bitten out of an open edge
    uint32_t seed = 1;
};

// The filled area of one block or wall frame and each pixel's distance from open space.
// Connected sides run to the frame border (the neighbour continues the picture there); open
// sides end at the margin with a rough, rounded edge; notched corners keep their pixel but
// darken it as an edge. Beyond the frame, a connected side counts as filled and an open side
// as empty, so the edges meet their neighbours' edges.
class Silhouette {
public:
    // `carve`, when given, removes further pixels from the filled area (grass blades, for one).
    Silhouette(const TileSides& sides, const EdgeStyle& style,
               const std::function<bool(int, int)>& carve = {});

    int size() const { return size_; }
    const TileSides& sides() const { return sides_; }

    bool inside(int x, int y) const;
    // 0 outside; 1 on the edge pixels; grows by one per step inwards, capped at `max_depth`.
    int depth(int x, int y) const;

    // Open space `distance` pixels straight above, below, left of or right of (x, y).
    bool open_above(int x, int y, int distance) const { return !inside(x, y - distance); }
    bool open_below(int x, int y, int distance) const { return !inside(x, y + distance); }
    bool open_left(int x, int y, int distance) const { return !inside(x - distance, y); }
    bool open_right(int x, int y, int distance) const { return !inside(x + distance, y); }

    static constexpr int max_depth = 8;

private:
    bool cut_by_sides(int x, int y, const EdgeStyle& style) const;
    void measure_depth();

    TileSides sides_;
    int size_;
    std::vector<uint8_t> inside_;
    std::vector<uint8_t> depth_;
};

}  // namespace duskmire::art
