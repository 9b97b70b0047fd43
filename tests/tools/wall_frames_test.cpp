#include <gtest/gtest.h>

#include "art/palettes.h"
#include "art/tile_sides.h"
#include "art/wall_corner.h"
#include "art/wall_strip.h"

namespace duskmire::art {
namespace {

// The frame of the wall strip for a wall with these open sides.
int frame_for(const TileSides& open) {
    for (int frame = 0; frame < block_frame_count; ++frame) {
        const TileSides sides = block_frame_sides(frame);
        if (sides.left == open.left && sides.right == open.right && sides.top == open.top &&
            sides.bottom == open.bottom && !sides.notch_top_left && !sides.notch_top_right &&
            !sides.notch_bottom_left && !sides.notch_bottom_right) {
            return frame;
        }
    }
    ADD_FAILURE() << "no frame";
    return 0;
}

// The 4 x 4 tiles around the walls of `walls` (in the middle 2 x 2) drawn the way the wall
// layer draws them: each wall's frame centred on its tile, row by row, the later over the
// earlier, transparent texels changing nothing. Frame pixels, 16 per tile.
Image draw_walls(const Image& strip, CornerWalls walls) {
    const auto is_wall = [&](int column, int row) {
        if (column < 1 || column > 2 || row < 1 || row > 2) return false;
        return (walls & wall_in(static_cast<Quadrant>((column - 1) + 2 * (row - 1)))) != 0;
    };
    Image picture(64, 64);
    for (int row = 1; row <= 2; ++row) {
        for (int column = 1; column <= 2; ++column) {
            if (!is_wall(column, row)) continue;
            const int frame = frame_for({.left = !is_wall(column - 1, row),
                                         .right = !is_wall(column + 1, row),
                                         .top = !is_wall(column, row - 1),
                                         .bottom = !is_wall(column, row + 1)});
            for (int y = 0; y < wall_frame_size; ++y) {
                for (int x = 0; x < wall_frame_size; ++x) {
                    const Rgba texel = strip.at(frame * wall_frame_size + x, y);
                    if (texel.a != 0) picture.set(column * 16 - 8 + x, row * 16 - 8 + y, texel);
                }
            }
        }
    }
    return picture;
}

// Around a tile corner every arrangement of walls shows the corner's picture, whatever order
// the walls come in. Since every pixel lies around exactly one tile corner, any field of walls is
// drawn without a seam. Three arrangements fall short: two walls touching at the corner alone,
// where a rounded outer corner overlaps the other wall, and the inner corner of an empty top-left
// tile, whose tip pixel depends on all three walls, none of which knows the other two.
TEST(WallFrames, PutTogetherTheyShowEveryArrangementAroundACorner) {
    const Image strip = dirt_wall_strip();
    const Image texture = dirt_wall_surface();
    const auto allowed_differences = [](CornerWalls walls) {
        if (walls == (wall_in(top_left) | wall_in(bottom_right)) ||
            walls == (wall_in(top_right) | wall_in(bottom_left))) {
            return 40;
        }
        return walls == (wall_in(top_right) | wall_in(bottom_left) | wall_in(bottom_right)) ? 1 : 0;
    };
    for (CornerWalls walls = 0; walls < 16; ++walls) {
        SCOPED_TRACE(testing::Message() << "walls " << walls);
        const Image drawn = draw_walls(strip, walls);
        const Image expected = WallCorner(walls).picture(texture, dirt_wall_ramp);
        int differing = 0;
        for (int j = 0; j < WallCorner::size; ++j) {
            for (int i = 0; i < WallCorner::size; ++i) {
                differing += drawn.at(24 + i, 24 + j) == expected.at(i, j) ? 0 : 1;
            }
        }
        EXPECT_LE(differing, allowed_differences(walls));
    }
}

// A wall alone: its tile filled, its edges 4 to 6 pixels beyond it with the corners rounded,
// and nothing further out (the frame's outer two pixels stay clear).
TEST(WallFrames, WallAloneSpreadsAtMostSixPixelsAndRoundsItsCorners) {
    const Image strip = dirt_wall_strip();
    const Image alone = draw_walls(strip, wall_in(bottom_right));
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool tile = x >= 32 && x < 48 && y >= 32 && y < 48;
            const bool beyond = x < 26 || x >= 54 || y < 26 || y >= 54;
            if (tile) {
                EXPECT_NE(alone.at(x, y).a, 0) << x << ", " << y;
            }
            if (beyond) {
                EXPECT_EQ(alone.at(x, y).a, 0) << x << ", " << y;
            }
        }
    }
    // The middle of each side reaches at least 4 pixels out; the corners are cut round.
    for (const auto& [x, y] : {std::pair{40, 28}, {40, 51}, {28, 40}, {51, 40}}) {
        EXPECT_NE(alone.at(x, y).a, 0) << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{26, 26}, {53, 26}, {26, 53}, {53, 53}}) {
        EXPECT_EQ(alone.at(x, y).a, 0) << x << ", " << y;
    }
}

}  // namespace
}  // namespace duskmire::art
