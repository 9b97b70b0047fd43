#include "art/wall_strip.h"

#include "art/block_textures.h"
#include "art/palettes.h"

namespace duskmire::art {

namespace {

constexpr int half = WallCorner::size / 2;

// Whether the wall in quadrant `wall` can leave the pixels of quadrant `other` to a later wall
// that knows `other` holds a wall.
bool covered_later(Quadrant wall, Quadrant other, bool other_is_wall) {
    return other_is_wall && other > wall;
}

}  // namespace

Image dirt_wall_surface() { return dirt_wall_texture(17); }

Image wall_corner_part(Quadrant wall, bool wall_beside, bool wall_above_below) {
    const Quadrant side = beside(wall);
    const Quadrant vertical = above_below(wall);
    const Quadrant diagonal = across(wall);
    const CornerWalls known = wall_in(wall) | (wall_beside ? wall_in(side) : 0U) |
                              (wall_above_below ? wall_in(vertical) : 0U);
    const Image texture = dirt_wall_surface();
    const Image diagonal_empty = WallCorner(known).picture(texture, dirt_wall_ramp);
    const Image diagonal_wall = WallCorner(known | wall_in(diagonal)).picture(texture, dirt_wall_ramp);

    // The diagonal's pixels: as if it were empty when a later wall covers them again should it
    // hold a wall (the diagonal itself, or a wall beside it drawn later); an outer corner is
    // rounded regardless (two walls touching at a corner alone show that); between two walls
    // only what both cases agree on (the inner corner's edge comes from those two walls).
    const bool diagonal_covered_later = diagonal > wall ||
                                        covered_later(wall, side, wall_beside) ||
                                        covered_later(wall, vertical, wall_above_below);
    Image part(WallCorner::size, WallCorner::size);
    for (int j = 0; j < WallCorner::size; ++j) {
        for (int i = 0; i < WallCorner::size; ++i) {
            const Quadrant q = quadrant_of(i, j);
            const Rgba assumed = diagonal_empty.at(i, j);
            bool draw = false;
            if (q == wall) {
                draw = true;
            } else if (q == diagonal) {
                if (diagonal_covered_later || (!wall_beside && !wall_above_below)) {
                    draw = true;
                } else if (wall_beside && wall_above_below) {
                    draw = assumed == diagonal_wall.at(i, j);
                }
            } else {
                // A neighbour's pixels, with the other neighbour in `other`.
                const bool neighbour_is_wall = q == side ? wall_beside : wall_above_below;
                const Quadrant other = q == side ? vertical : side;
                const bool other_is_wall = q == side ? wall_above_below : wall_beside;
                if (neighbour_is_wall) {
                    // The neighbour draws its own pixels, unless the other neighbour (its
                    // diagonal) drew over them afterwards as if it were empty, relying on this
                    // wall, the last of the three, to cover them again.
                    draw = other_is_wall && q < other && other < wall;
                } else {
                    // An empty neighbour: the other neighbour, knowing this tile's diagonal,
                    // drew its pixels already if it is a wall drawn before this one.
                    draw = !(other_is_wall && other < wall);
                }
            }
            if (draw) part.set(i, j, assumed);
        }
    }
    return part;
}

Image dirt_wall_frame(const TileSides& sides) {
    // Around each corner of the tile, the wall's quadrant and its neighbours there.
    struct Corner {
        Quadrant wall;
        bool wall_beside;
        bool wall_above_below;
        int x;
        int y;
    };
    const Corner corners[] = {
        {bottom_right, !sides.left, !sides.top, 0, 0},
        {bottom_left, !sides.right, !sides.top, half * 2, 0},
        {top_right, !sides.left, !sides.bottom, 0, half * 2},
        {top_left, !sides.right, !sides.bottom, half * 2, half * 2},
    };
    Image frame(wall_frame_size, wall_frame_size);
    for (const Corner& c : corners) {
        frame.paste(wall_corner_part(c.wall, c.wall_beside, c.wall_above_below), c.x, c.y);
    }
    return frame;
}

Image dirt_wall_strip() {
    Image strip(block_frame_count * wall_frame_size, wall_frame_size);
    for (int frame = 0; frame < block_frame_count; ++frame) {
        // Walls take only the sixteen shapes of their four sides; the notched corner frames of
        // the block strips show a wall whose every side is connected.
        strip.paste(dirt_wall_frame(block_frame_sides(frame)), frame * wall_frame_size, 0);
    }
    return strip;
}

}  // namespace duskmire::art
