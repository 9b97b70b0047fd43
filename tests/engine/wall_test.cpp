/*
 * Checks how background walls get their style from the four walls beside them. set_wall stores an
 * id and restyles the place and its neighbours, update_wall_shape restyles one place, and writing
 * through get_wall_mut restyles nothing. The tests use that last route to lay out a neighbourhood
 * without side effects. The fixture starts each test with chunk (0, 0) alone, so coordinates
 * outside 0..127 have no wall record.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "engine/wall_chunk.h"

namespace duskmire {
namespace {

class WallTest : public ::testing::Test {
protected:
    void SetUp() override { map_.insert({0, 0}, WallChunk({0, 0})); }
    // Use it only where the chunk is loaded, since the result is dereferenced.
    const Wall& at(WorldTilePosition p) {
        const Wall* wall = get_wall(map_, p);
        EXPECT_NE(wall, nullptr);
        return *wall;
    }

    WallMap map_ = make_wall_map();
};

TEST_F(WallTest, RecordLayoutIsIdThenStyle) {
    const Wall wall{DIRT_WALL, 16};
    uint8_t bytes[2];
    std::memcpy(bytes, &wall, sizeof bytes);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 16);
}

TEST_F(WallTest, NewChunkIsAllZero) {
    const WallChunk chunk({1, -1});
    EXPECT_EQ(chunk.walls.size(), 16384u);
    EXPECT_EQ(chunk.origin, (WorldTilePosition{128, -128}));
    // All zero means NO_WALL with style 0.
    for (const Wall& wall : chunk.walls) ASSERT_EQ(wall, Wall{});
}

TEST_F(WallTest, ThreeWallsInARow) {
    // Each new wall restyles the one before it: the middle wall is first a right end, style 17,
    // and becomes 14 once its right neighbour is set.
    for (int64_t x = 5; x < 8; ++x) EXPECT_TRUE(set_wall(map_, DIRT_WALL, {x, 5}));
    EXPECT_EQ(at({5, 5}).style, 16);
    EXPECT_EQ(at({6, 5}).style, 14);
    EXPECT_EQ(at({7, 5}).style, 17);
}

struct WallCase {
    bool left, right, up, down;
    uint8_t style;
};

TEST_F(WallTest, StyleFromTheJoiningSides) {
    // All sixteen combinations of the four sides, each once. Styles 9 to 12 do not occur.
    const WallCase cases[] = {
        {true, true, true, true, 0},     {true, true, false, true, 3},
        {true, true, true, false, 4},    {false, true, true, true, 1},
        {true, false, true, true, 2},    {false, true, false, true, 5},
        {true, false, false, true, 6},   {true, false, true, false, 8},
        {false, true, true, false, 7},   {false, false, false, false, 13},
        {true, true, false, false, 14},  {false, false, true, true, 15},
        {false, true, false, false, 16}, {true, false, false, false, 17},
        {false, false, false, true, 18}, {false, false, true, false, 19},
    };
    const WorldTilePosition p{20, 20};
    for (const WallCase& c : cases) {
        // A fresh map for each case, so neighbours of the previous one can't linger.
        map_ = make_wall_map();
        map_.insert({0, 0}, WallChunk({0, 0}));
        get_wall_mut(map_, p)->wall_id = DIRT_WALL;
        if (c.left) get_wall_mut(map_, {p.x - 1, p.y})->wall_id = DIRT_WALL;
        if (c.right) get_wall_mut(map_, {p.x + 1, p.y})->wall_id = DIRT_WALL;
        // Up is the smaller y, as rows count downwards.
        if (c.up) get_wall_mut(map_, {p.x, p.y - 1})->wall_id = DIRT_WALL;
        if (c.down) get_wall_mut(map_, {p.x, p.y + 1})->wall_id = DIRT_WALL;
        update_wall_shape(map_, p);
        EXPECT_EQ(at(p).style, c.style);
    }
}

TEST_F(WallTest, OnlyDirtWallsJoin) {
    get_wall_mut(map_, {5, 5})->wall_id = DIRT_WALL;
    get_wall_mut(map_, {4, 5})->wall_id = 2;  // some other wall id
    update_wall_shape(map_, {5, 5});
    // Style 13 is that of a lone wall, so the other id counted as no neighbour.
    EXPECT_EQ(at({5, 5}).style, 13);
}

// Restyling skips a place without a wall, both when a neighbour changes and when it is asked for
// directly.
TEST_F(WallTest, AWallWithIdZeroKeepsItsStyle) {
    get_wall_mut(map_, {5, 5})->style = 9;
    set_wall(map_, DIRT_WALL, {4, 5});
    EXPECT_EQ(at({5, 5}).style, 9);
    update_wall_shape(map_, {5, 5});
    EXPECT_EQ(at({5, 5}).style, 9);
}

TEST_F(WallTest, RemovingAWallRestylesItsNeighboursAndLeavesItsOwnStyle) {
    for (int64_t x = 5; x < 8; ++x) set_wall(map_, DIRT_WALL, {x, 5});
    EXPECT_TRUE(set_wall(map_, NO_WALL, {6, 5}));
    // The id is cleared but style 14 stays behind, so an absent wall has to be recognised by its
    // id and not by an all-zero record.
    EXPECT_EQ(at({6, 5}), (Wall{NO_WALL, 14}));
    EXPECT_EQ(at({5, 5}).style, 13);
    EXPECT_EQ(at({7, 5}).style, 13);
}

TEST_F(WallTest, SetWallWithTheSameIdOrWithoutAChunkReportsFalse) {
    EXPECT_FALSE(set_wall(map_, NO_WALL, {5, 5}));
    EXPECT_TRUE(set_wall(map_, DIRT_WALL, {5, 5}));
    EXPECT_FALSE(set_wall(map_, DIRT_WALL, {5, 5}));
    EXPECT_FALSE(set_wall(map_, DIRT_WALL, {-1, 5}));
    // Row 128 is the first one below the chunk.
    EXPECT_FALSE(set_wall(map_, DIRT_WALL, {5, 128}));
}

TEST_F(WallTest, NeighbourInAMissingChunkDoesNotJoin) {
    set_wall(map_, DIRT_WALL, {0, 5});
    set_wall(map_, DIRT_WALL, {1, 5});
    EXPECT_EQ(at({0, 5}).style, 16);  // EndLeft: nothing to its left
}

TEST_F(WallTest, NeighbourInAnotherChunkJoins) {
    map_.insert({-1, 0}, WallChunk({-1, 0}));
    set_wall(map_, DIRT_WALL, {-1, 5});
    // This call restyles across the chunk border: the wall at -1 goes from 13, alone, to 16.
    set_wall(map_, DIRT_WALL, {0, 5});
    EXPECT_EQ(at({-1, 5}).style, 16);
    EXPECT_EQ(at({0, 5}).style, 17);
}

}  // namespace
}  // namespace duskmire
