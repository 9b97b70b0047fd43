#pragma once

#include <array>

#include "art/image.h"
#include "art/palettes.h"

namespace duskmire::art {

// The four tiles around a tile corner, in the order the wall layer draws them (row by row).
enum Quadrant : int { top_left = 0, top_right = 1, bottom_left = 2, bottom_right = 3 };

constexpr Quadrant beside(Quadrant q) { return static_cast<Quadrant>(q ^ 1); }   // same row
constexpr Quadrant above_below(Quadrant q) { return static_cast<Quadrant>(q ^ 2); }  // same column
constexpr Quadrant across(Quadrant q) { return static_cast<Quadrant>(q ^ 3); }  // diagonal

// Which of the four tiles around a corner hold a wall: bit q for quadrant q.
using CornerWalls = unsigned;
constexpr CornerWalls wall_in(Quadrant q) { return 1U << q; }

// The wall mass as it should look in the 16 x 16 frame pixels around one tile corner (8 into
// each of the four tiles), for one arrangement of walls. A wall fills its tile and spreads into
// an empty neighbour beside, above or below it by 6 pixels, less where the edge is bitten;
// where a wall's two sides toward an empty diagonal neighbour are both open, the spread turns
// round the corner with a radius of 6. The edge is outlined, with a rim inside it.
//
// The bites repeat with every tile, so a straight edge runs on without a seam; and what a pixel
// shows depends on the four tiles around its nearest tile corner alone (the spread from farther
// tiles stays 2 pixels short of these 16 x 16 pixels plus the 2 the shading looks around), so
// the corners put side by side make one seamless picture of any arrangement of walls.
class WallCorner {
public:
    static constexpr int size = 16;

    explicit WallCorner(CornerWalls walls) : walls_(walls) {}

    // (x, y) relative to the corner: pixel (x, y) lies right of and below it for x, y >= 0.
    bool inside(int x, int y) const;
    // 1 on the edge pixels, 2 one further in, 8 deeper.
    int depth(int x, int y) const;
    bool open_above(int x, int y, int distance) const { return !inside(x, y - distance); }
    bool open_below(int x, int y, int distance) const { return !inside(x, y + distance); }
    bool open_left(int x, int y, int distance) const { return !inside(x - distance, y); }
    bool open_right(int x, int y, int distance) const { return !inside(x + distance, y); }

    // The 16 x 16 pixels: pixel (i, j) is the corner's (i − 8, j − 8). The texture repeats
    // every tile from the tile corners.
    Image picture(const Image& texture, const Ramp& ramp) const;

private:
    bool has_wall(int x, int y) const;

    CornerWalls walls_;
};

// The quadrant of pixel (i, j) of a corner's picture.
constexpr Quadrant quadrant_of(int i, int j) {
    return static_cast<Quadrant>((i >= WallCorner::size / 2 ? 1 : 0) +
                                 (j >= WallCorner::size / 2 ? 2 : 0));
}

}  // namespace duskmire::art
