/*
 * Checks the steps that keep walls behind solid tiles from being drawn: a strip's frames are
 * judged by their alpha, the tile instances are turned into one covered flag per view position,
 * and walls whose surroundings are covered get an empty entry. Each step is fed hand-made input
 * rather than the result of the step before, so a failure points at one of them. Flags and walls
 * share a row-major layout counted from the view's origin, which is why a cover counts only for
 * the view it was made for.
 */
#include "renderer_vulkan/layers/tile_cover.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

// A strip `width` × `height` whose texels are opaque but where `alphas` says otherwise:
// (x, y, alpha) triples.
Picture strip(uint32_t width, uint32_t height,
              std::initializer_list<std::array<uint32_t, 3>> alphas = {}) {
    Picture picture{width, height, std::vector<uint8_t>(size_t{width} * height * 4, 255)};
    for (const auto& [x, y, alpha] : alphas) {
        // Four bytes a texel, and + 3 picks the alpha byte; the colour bytes stay 255 throughout.
        picture.rgba[(size_t{y} * width + x) * 4 + 3] = static_cast<uint8_t>(alpha);
    }
    return picture;
}

TEST(OpaqueFrames, AFrameIsOpaqueOnlyWhenEveryTexelItCanShowIs) {
    struct Case {
        std::string name;
        Picture picture;
        uint32_t frames;
        std::vector<bool> expected;
    };
    // Six columns in 3 frames are 2 columns each, so the texel at x = 3 belongs to frame 1 and the
    // one at x = 4 to frame 2. An alpha of 128 already spoils a frame, and zero frames give an
    // empty list.
    const std::vector<Case> cases = {
        {"all opaque", strip(6, 2), 3, {true, true, true}},
        {"a transparent texel in frame 1", strip(6, 2, {{3, 1, 0}}), 3, {true, false, true}},
        {"a half-transparent texel in frame 2", strip(6, 2, {{4, 0, 128}}), 3,
         {true, true, false}},
        // 2.5 columns a frame: column 2 can show in both frames.
        {"a shared column", strip(5, 1, {{2, 0, 0}}), 2, {false, false}},
        {"no frames", strip(4, 1), 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opaque_frames(c.picture, c.frames), c.expected) << c.name;
    }
}

TEST(OpaqueFrames, OnlyUnmaskedBlocksInAnOpaqueFrameCover) {
    OpaqueFrames opaque;
    // The index is the vertex's tile_id and the position in the list its style. A style past the
    // list counts as not opaque.
    opaque.kinds[1] = {true, false};
    EXPECT_TRUE(opaque.covers({0, 1, 0}));
    EXPECT_FALSE(opaque.covers({0, 1, 1}));  // a frame with holes
    EXPECT_FALSE(opaque.covers({0, 1, 2}));  // past the strip's end
    EXPECT_FALSE(opaque.covers({1, 1, 0}));  // masked: shown only where mask cells lie
    EXPECT_FALSE(opaque.covers({0, 0, 0}));  // no block
    EXPECT_FALSE(opaque.covers({0, 2, 0}));  // a kind without opaque frames
}

class HiddenWalls : public ::testing::Test {
protected:
    // 5 × 4 positions, matching the 20 entries of walls_.
    static constexpr TileViewSize kView{5, 4};
    static constexpr WorldTilePosition kOrigin{-3, 7};

    // A wall at every position and a cover from the rows of '#' (covered) and '.'.
    std::vector<WallVertex> drawn_under(const std::vector<std::string>& rows,
                                        TileViewSize cover_view = kView,
                                        WorldTilePosition cover_origin = kOrigin) {
        TileCover cover{cover_view, cover_origin, {}};
        for (const std::string& row : rows) {
            for (const char c : row) cover.covered.push_back(c == '#' ? 1 : 0);
        }
        std::vector<WallVertex> drawn;
        hide_covered_walls(walls_, kView, kOrigin, cover, drawn);
        return drawn;
    }

    // 'w' where a wall is drawn, '.' where not.
    static std::vector<std::string> picture_of(const std::vector<WallVertex>& drawn) {
        std::vector<std::string> rows;
        for (uint32_t y = 0; y < kView.height; ++y) {
            std::string row;
            for (uint32_t x = 0; x < kView.width; ++x) {
                row += drawn[x + y * kView.width].wall_id != 0 ? 'w' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<WallVertex> walls_ = std::vector<WallVertex>(20, WallVertex{1, 3});
};

TEST_F(HiddenWalls, AWallIsHiddenOnlyWhenItsTileAndAllEightNeighboursAreCovered) {
    // Tile (2, 1) has columns 1 to 3 of rows 0 to 2 covered around it and is hidden. Tile (3, 1)
    // touches the gap at (4, 0), and the gap at (2, 3) keeps all of row 2 visible.
    const std::vector<WallVertex> drawn = drawn_under({"####.",  //
                                                       "####.",  //
                                                       "#####",  //
                                                       "##.##"});
    EXPECT_EQ(picture_of(drawn), (std::vector<std::string>{"wwwww",  //
                                                           "w..ww",  //
                                                           "wwwww",  //
                                                           "wwwww"}));
    EXPECT_EQ(drawn[0], (WallVertex{1, 3}));  // the shown walls keep their frame
}

TEST_F(HiddenWalls, TheViewsBorderIsNeverHiddenAndAnotherViewsCoverHidesNothing) {
    const std::vector<std::string> all(4, "#####");
    EXPECT_EQ(picture_of(drawn_under(all)), (std::vector<std::string>{"wwwww",  //
                                                                      "w...w",  //
                                                                      "w...w",  //
                                                                      "wwwww"}));
    // The first cover starts one tile further right. The second has 20 flags like the view but is
    // 4 × 5, so comparing lengths alone would not tell them apart.
    EXPECT_EQ(drawn_under(all, kView, {-2, 7}), walls_);
    EXPECT_EQ(drawn_under({"####", "####", "####", "####", "####"}, {4, 5}, kOrigin), walls_);
}

TEST_F(HiddenWalls, PositionsWithoutAWallStayEmpty) {
    // Entry 6 is tile (1, 1) of the 5-wide view.
    walls_[6] = WallVertex{};
    const std::vector<WallVertex> drawn = drawn_under({"#####", "#....", "#####", "#####"});
    EXPECT_EQ(drawn[6], WallVertex{});
    EXPECT_EQ(drawn[7], (WallVertex{1, 3}));
}

TEST(TileCover, FrontBlocksAndTorchesCoverWhereTheirFrameIsOpaque) {
    OpaqueFrames opaque;
    opaque.kinds[4] = {true, false};
    opaque.kinds[5] = {false, false, false};
    // In order: an opaque frame, a frame with holes, a masked block, a torch (in the back list)
    // whose frame has holes, and nothing at all. Only the first covers.
    const std::vector<TileVertex> front = {{0, 4, 0}, {0, 4, 1}, {1, 4, 0}, {}, {}};
    const std::vector<TileVertex> back = {{}, {}, {}, {0, 5, 0}, {}};
    TileCover cover;
    cover_tiles(front, back, {5, 1}, {2, 3}, opaque, cover);
    EXPECT_EQ(cover.covered, (std::vector<uint8_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(cover.view_size, (TileViewSize{5, 1}));
    EXPECT_EQ(cover.origin, (WorldTilePosition{2, 3}));
}

}  // namespace
}  // namespace duskmire
