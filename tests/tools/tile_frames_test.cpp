#include <gtest/gtest.h>

#include "art/block_strips.h"
#include "art/palettes.h"
#include "art/player_sheet.h"
#include "art/tile_sides.h"

namespace duskmire::art {
namespace {

bool same_sides(const TileSides& a, const TileSides& b) {
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom &&
           a.notch_top_left == b.notch_top_left && a.notch_top_right == b.notch_top_right &&
           a.notch_bottom_left == b.notch_bottom_left && a.notch_bottom_right == b.notch_bottom_right;
}

// Frame f shows the shape whose style is f: the style tables swap Top/Left, Bottom/Right and
// BottomRight/BottomLeft against the shape order, and grass keeps Middle in frame 14.
TEST(TileFrames, FramesFollowTheStyleTables) {
    struct Case {
        bool grass;
        int frame;
        TileSides sides;
    };
    const Case cases[] = {
        {false, 0, {}},
        {false, 1, {.left = true}},
        {false, 3, {.top = true}},
        {false, 7, {.left = true, .bottom = true}},
        {false, 8, {.right = true, .bottom = true}},
        {false, 13, {.left = true, .right = true, .top = true, .bottom = true}},
        {false, 16, {.left = true, .top = true, .bottom = true}},
        {false, 19, {.left = true, .right = true, .bottom = true}},
        {true, 0, {.top = true}},
        {true, 4, {.right = true, .top = true}},
        {true, 5, {.left = true, .top = true}},
        {true, 8, {.notch_top_right = true}},
        {true, 9, {.notch_top_left = true}},
        {true, 10, {.notch_top_left = true, .notch_top_right = true}},
        {true, 14, {}},
        {true, 15, {.left = true, .right = true, .top = true, .bottom = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.grass ? "grass" : "block") << " frame " << c.frame);
        EXPECT_TRUE(same_sides(c.grass ? grass_frame_sides(c.frame) : block_frame_sides(c.frame), c.sides));
    }
}

// Stone has straight edges, so each side's middle border pixel shows whether the side is open
// (outline) or runs on into the neighbour (rock).
TEST(TileFrames, StoneFramesOutlineExactlyTheirOpenSides) {
    const Image strip = stone_strip();
    for (int frame = 0; frame < block_frame_count; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const TileSides sides = block_frame_sides(frame);
        const int x0 = frame * tile_frame_size;
        const int last = tile_frame_size - 1;
        EXPECT_EQ(strip.at(x0, 8) == stone_ramp.outline, sides.left);
        EXPECT_EQ(strip.at(x0 + last, 8) == stone_ramp.outline, sides.right);
        EXPECT_EQ(strip.at(x0 + 8, 0) == stone_ramp.outline, sides.top);
        EXPECT_EQ(strip.at(x0 + 8, last) == stone_ramp.outline, sides.bottom);
        // Two open sides meeting round the corner off; a closed corner is filled.
        EXPECT_EQ(strip.at(x0, 0).a == 0, sides.left && sides.top);
        EXPECT_EQ(strip.at(x0 + last, last).a == 0, sides.right && sides.bottom);
    }
}

bool is_green(Rgba c) { return c.a == 255 && c.g > c.r + 20 && c.g > c.b + 20; }

TEST(TileFrames, GrassGrowsOnlyWhereTheTopIsOpen) {
    const Image strip = grass_strip();
    for (int frame = 0; frame < grass_frame_count; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const TileSides sides = grass_frame_sides(frame);
        // Row 3, middle of the frame: turf under an open top, earth under a neighbour.
        EXPECT_EQ(is_green(strip.at(frame * tile_frame_size + 8, 3)), sides.top);
    }
}

TEST(PlayerSheet, UsedFramesHoldTheCharacterStandingOnTheBoxFloor) {
    const Image sheet = player_sheet();
    const int used[player_rows] = {1, 10, 2, 4, 2, 0};
    for (int row = 0; row < player_rows; ++row) {
        for (int column = 0; column < player_columns; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            int lowest = -1;
            int opaque = 0;
            for (int y = 0; y < player_frame_size; ++y) {
                for (int x = 0; x < player_frame_size; ++x) {
                    if (sheet.at(column * player_frame_size + x, row * player_frame_size + y).a != 0) {
                        lowest = y;
                        ++opaque;
                    }
                }
            }
            if (column >= used[row]) {
                EXPECT_EQ(opaque, 0);
                continue;
            }
            EXPECT_GT(opaque, 300);
            // Standing frames put the sole's outline on row 62, the last row of the collision
            // box, so the character stands on the ground under the box; airborne frames may
            // tuck the feet up.
            if (row <= 1) {
                EXPECT_EQ(lowest, 62);
            } else {
                EXPECT_LE(lowest, 62);
            }
        }
    }
}

}  // namespace
}  // namespace duskmire::art
