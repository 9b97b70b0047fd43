/*
 * Drives Player::update one tick at a time and checks position, velocity_y, on_ground and the text
 * it prints when a walk meets a ledge. Tests build a world, usually flat_world with an obstacle,
 * place a player with player_at, set the key flags and then update; state carries over from tick
 * to tick, so the order of calls matters. World y grows downwards, so falling raises y and a jump
 * has negative velocity. The closing test runs the same keys through update and reference_update
 * on random landscapes and requires identical results.
 */
#include "engine/player.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "engine/support/player_world.h"

namespace duskmire {
namespace {

using testing_support::PlayerWorld;
using testing_support::reference_update;

// Ground: a row of dirt at tile row 10 (world y 320 to 351) over tiles x -20..60.
constexpr double kGroundTop = 320.0;
// Resting on the ground: the box's bottom row (y + 91) within the last 0.1 unit above it.
constexpr double kRestingY = 228.9375;

// The tiles span world x -640 to 1951, far more than the walks in these tests cover. On this
// ground kRestingY puts the bottom row at 319.9375, so a first fall of 0.1 would reach 320.0375,
// inside the dirt, and is refused. 228.9375 is exact in binary, which lets tests compare y with
// EXPECT_EQ.
PlayerWorld flat_world() {
    PlayerWorld world;
    world.add_chunks(-1, 0, -1, 0);
    world.fill_tiles(-20, 60, 10, 10, TileKind::Dirt);
    return world;
}

// Only the position is set. The tests rely on a new Player having zero velocity and no key
// pressed.
Player player_at(double x, double y) {
    Player player;
    player.position = {x, y};
    return player;
}

// Runs one update and returns what it printed.
std::string update_capturing(Player& player, const PlayerWorld& world) {
    // googletest allows one stdout capture at a time, so the capture must be ended before the next
    // one begins. Taking it around a single update ties the text to that tick.
    testing::internal::CaptureStdout();
    player.update(world.tiles, world.materials);
    return testing::internal::GetCapturedStdout();
}

TEST(Player, FreeFallGainsGravityEachTick) {
    const PlayerWorld world;  // no chunks at all: everything is free
    Player player = player_at(10.0, 100.0);
    double expected_y = 100.0;
    double expected_velocity = 0.0;
    for (int tick = 1; tick <= 3; ++tick) {
        player.update(world.tiles, world.materials);
        // Velocity grows before the position moves, so the first tick already falls 0.1. The
        // expected values repeat the same additions in the same order, which is why y can be
        // compared exactly, while 0.1 * tick may differ from the running sum in its last bits.
        expected_velocity += 0.1;
        expected_y += expected_velocity;
        EXPECT_DOUBLE_EQ(player.velocity_y, 0.1 * tick);
        EXPECT_EQ(player.position.y, expected_y);
        EXPECT_FALSE(player.on_ground);
    }
    EXPECT_NEAR(player.position.y, 100.6, 1e-12);  // 0.1, 0.2, 0.3

    // Without a limit, 303 ticks would give a velocity of 30.3. The accepted range up to 20.1
    // allows for the last 0.1 step going slightly past 20, and one further tick must leave the
    // velocity unchanged.
    for (int tick = 0; tick < 300; ++tick) player.update(world.tiles, world.materials);
    const double settled = player.velocity_y;
    EXPECT_GT(settled, 20.0);
    EXPECT_LE(settled, 20.1 + 1e-9);
    player.update(world.tiles, world.materials);
    EXPECT_EQ(player.velocity_y, settled);
    EXPECT_EQ(player.position.x, 10.0);
}

// Each tick tries to fall by 0.1, is blocked and resets the velocity to 0, so the next tick starts
// from the same state and nothing drifts.
TEST(Player, RestingOnABlockKeepsY) {
    const PlayerWorld world = flat_world();
    Player player = player_at(100.0, kRestingY);
    for (int tick = 0; tick < 10; ++tick) {
        player.update(world.tiles, world.materials);
        EXPECT_EQ(player.position.y, kRestingY);
        EXPECT_EQ(player.velocity_y, 0.0);
        EXPECT_TRUE(player.on_ground);
    }
}

TEST(Player, OneUnitAboveTheGroundSinksUntilResting) {
    const PlayerWorld world = flat_world();
    Player player = player_at(100.0, kGroundTop - 92.0);  // bottom row one unit above
    // Velocities of 0.1, 0.2 and 0.3 bring y from 228 to 228.6. The fourth tick tries 228.6 + 0.4
    // = 229.0, which puts the bottom row at 320 in the dirt, so y stays and the velocity restarts
    // from 0. The next two falls reach 228.9, and the seventh, by 0.3, is blocked again.
    const double expected[] = {228.1, 228.3, 228.6, 228.6, 228.7, 228.9, 228.9};
    const bool standing[] = {false, false, false, true, false, false, true};
    for (int tick = 0; tick < 7; ++tick) {
        player.update(world.tiles, world.materials);
        EXPECT_NEAR(player.position.y, expected[tick], 1e-9) << tick;
        EXPECT_EQ(player.on_ground, standing[tick]) << tick;
    }
    // From 228.9 the next try adds 0.1, and rounding decides whether the sum stays a hair below
    // 229.0. The final y is therefore checked as a range first, then for not changing any more.
    for (int tick = 0; tick < 5; ++tick) player.update(world.tiles, world.materials);
    const double rest = player.position.y;
    EXPECT_GE(rest, 228.9 - 1e-9);
    EXPECT_LT(rest, 229.0);
    for (int tick = 0; tick < 5; ++tick) {
        player.update(world.tiles, world.materials);
        EXPECT_EQ(player.position.y, rest);
        EXPECT_TRUE(player.on_ground);
    }
}

TEST(Player, OverlapIsPushedUpOneUnitPerTick) {
    const PlayerWorld world = flat_world();
    Player player = player_at(100.0, 232.0);  // bottom rows 320..323 inside the dirt
    // At y 229 the bottom row is exactly 320, still in the dirt, so one more push follows to 228,
    // where the bottom row is 319 and free. The pushing tick itself still reports on_ground and
    // zero velocity.
    for (const double expected : {231.0, 230.0, 229.0, 228.0}) {
        player.update(world.tiles, world.materials);
        EXPECT_EQ(player.position.y, expected);
        EXPECT_TRUE(player.on_ground);
        EXPECT_EQ(player.velocity_y, 0.0);
    }
}

TEST(Player, JumpArc) {
    const PlayerWorld world = flat_world();
    Player player = player_at(100.0, kRestingY);
    // The jump tick only sets the velocity. The fall is blocked first, so y and on_ground stay as
    // they were, and the rise begins on the next tick with -6.0 + 0.1 = -5.9.
    player.jumping = true;
    player.update(world.tiles, world.materials);
    EXPECT_EQ(player.velocity_y, -6.0);
    EXPECT_EQ(player.position.y, kRestingY);
    EXPECT_TRUE(player.on_ground);
    player.jumping = false;

    double previous = player.position.y;
    for (const double rise : {5.9, 5.8, 5.7}) {
        player.update(world.tiles, world.materials);
        EXPECT_NEAR(previous - player.position.y, rise, 1e-9);
        EXPECT_FALSE(player.on_ground);
        previous = player.position.y;
    }
    double highest = player.position.y;
    // The jump tick and the three rises above are already counted. The bound of 500 ends the loop
    // if the player never lands, and the tick check below then fails.
    int ticks = 4;
    while (!player.on_ground && ticks < 500) {
        player.update(world.tiles, world.materials);
        highest = std::min(highest, player.position.y);
        ++ticks;
    }
    // The rises 5.9, 5.8 down to 0.1 add up to 0.1 * 59 * 60 / 2 = 177. One jump tick, 59 up, one
    // at zero velocity, 59 down and one blocked by the ground make 121 ticks.
    EXPECT_NEAR(kRestingY - highest, 177.0, 0.5);  // five and a half tiles
    EXPECT_NEAR(ticks, 121, 3);                     // about 60 up and 60 down
    EXPECT_GE(player.position.y, 228.0);
    EXPECT_LT(player.position.y, 229.0);
}

TEST(Player, HeadBumpSnapsBelowTheTileRow) {
    PlayerWorld world = flat_world();
    world.fill_tiles(0, 1, -4, -4, TileKind::Stone);  // world y -128..-97
    Player player = player_at(0.0, -94.5);
    player.velocity_y = -6.1;  // -6.0 after gravity: y' = -100.5
    player.update(world.tiles, world.materials);
    // The top row at -100.5 is in tile row -4, so y becomes the start of the row below, -3 * 32 =
    // -96. The player still rises 1.5 units from -94.5 and loses its upward velocity without
    // counting as standing.
    EXPECT_EQ(player.position.y, -96.0);
    EXPECT_EQ(player.velocity_y, 0.0);
    EXPECT_FALSE(player.on_ground);
    EXPECT_EQ(player.position.x, 0.0);
}

TEST(Player, MaterialAboveTheHeadBumpsLikeABlock) {
    PlayerWorld world = flat_world();
    world.fill_cells_world(0, 48, -104, -100, MaterialTag::Sand1);
    Player player = player_at(0.0, -94.5);
    player.velocity_y = -6.1;
    player.update(world.tiles, world.materials);
    // The sand ends at y -100, yet y snaps to -96: the snap uses the 32 unit tile grid even when a
    // 4 unit cell was hit, leaving a gap of 4 units below the sand.
    EXPECT_EQ(player.position.y, -96.0);
    EXPECT_EQ(player.velocity_y, 0.0);
}

TEST(Player, OneTileDirtStepGivesAHop) {
    PlayerWorld world = flat_world();
    world.fill_tiles(2, 12, 9, 9, TileKind::Dirt);  // a step at world x 64, y 288..319
    Player player = player_at(16.0, kRestingY);
    player.moving_right = true;
    // Moving to x 19 puts the box's last column at 66, inside the step at 64. Lifted by 32 units
    // to 196.9375, its bottom row is 287.9375, just above the step's top at 288. Both positions
    // are printed, but for a tile the player stays where it is and gets an upward velocity
    // instead.
    EXPECT_EQ(update_capturing(player, world),
              "WorldPosition { x: 16.0, y: 228.9375 } WorldPosition { x: 19.0, y: 196.9375 }\n");
    EXPECT_EQ(player.position, (WorldPosition{16.0, kRestingY}));
    EXPECT_EQ(player.velocity_y, -2.7);
    EXPECT_TRUE(player.on_ground);

    // The hop carries the player over the step in the following ticks.
    std::string printed;
    // The right key stays down. Starting from -2.7, the rises 2.6, 2.5 down to 0.1 add up to 35.1
    // units, enough to clear the 32 unit step. "Moved" must not appear, as it marks a direct step
    // onto material.
    for (int tick = 0; tick < 60; ++tick) printed += update_capturing(player, world);
    EXPECT_EQ(printed.find("Moved"), std::string::npos);
    EXPECT_GT(player.position.x, 64.0);
    EXPECT_TRUE(player.on_ground);
    EXPECT_GE(player.position.y, 196.0);
    EXPECT_LT(player.position.y, 197.0);
}

TEST(Player, SandHeapUpTo32UnitsIsSteppedOntoAtOnce) {
    PlayerWorld world = flat_world();
    world.fill_cells_world(64, 160, 288, 320, MaterialTag::Sand3);
    Player player = player_at(16.0, kRestingY);
    player.moving_right = true;
    // The geometry equals that of the dirt step, but the first hit is material, so the lifted
    // position is taken in the same tick and the velocity stays 0.
    EXPECT_EQ(update_capturing(player, world),
              "WorldPosition { x: 16.0, y: 228.9375 } WorldPosition { x: 19.0, y: 196.9375 }\n"
              "Moved\n");
    EXPECT_EQ(player.position, (WorldPosition{19.0, 196.9375}));
    EXPECT_TRUE(player.on_ground);
    EXPECT_EQ(player.velocity_y, 0.0);
}

TEST(Player, ABlockEarlierInRowOrderMakesItAHop) {
    // Sand low down, but a dirt block higher up in the box's path is met first.
    PlayerWorld world = flat_world();
    world.fill_cells_world(64, 160, 288, 320, MaterialTag::Sand1);
    world.put_tile(2, 7, TileKind::Dirt);  // world y 224..255
    Player player = player_at(16.0, kRestingY);
    player.moving_right = true;
    const std::string printed = update_capturing(player, world);
    // The box would have to rise above y 256 - 92 = 164: beyond the 32 units; nothing happens.
    EXPECT_EQ(printed, "");
    // Even lifted by the full 32 units, the box would cover rows 196.9375 to 287.9375 and still
    // cross the block at 224 to 255.
    EXPECT_EQ(player.position, (WorldPosition{16.0, kRestingY}));

    world.put_tile(2, 7, TileKind::Empty);
    world.put_tile(2, 9, TileKind::Dirt);
    // Water replaces the sand only up to x 95. The sand from 96 on is out of reach, since the box
    // at x 19 ends at column 66, so the dirt block is what it meets.
    world.fill_cells_world(64, 96, 288, 320, MaterialTag::Water);  // behind the block
    EXPECT_EQ(update_capturing(player, world),
              "WorldPosition { x: 16.0, y: 228.9375 } WorldPosition { x: 19.0, y: 196.9375 }\n");
    EXPECT_EQ(player.velocity_y, -2.7);
}

TEST(Player, WallsTallerThan32UnitsStop) {
    struct Case {
        const char* name;
        bool sand;
        int64_t top;  // world y of the obstacle's top; it reaches down to the ground
    };
    // 36 is the first cell-aligned height above the limit of 32. A box lifted by 32 has its bottom
    // row at 287.9375, which still lies in the sand cells from 284 to 287.
    const Case cases[] = {
        {"sand 36 high", true, 284},
        {"sand 64 high", true, 256},
        {"dirt two tiles high", false, 256},
    };
    for (const Case& c : cases) {
        PlayerWorld world = flat_world();
        if (c.sand) {
            world.fill_cells_world(64, 160, c.top, 320, MaterialTag::Sand2);
        } else {
            // The tops of dirt cases must be multiples of 32: 256 / 32 = 8 fills tile rows 8 and
            // 9, down to the ground at row 10.
            world.fill_tiles(2, 2, c.top / 32, 9, TileKind::Dirt);
        }
        Player player = player_at(16.0, kRestingY);
        player.moving_right = true;
        EXPECT_EQ(update_capturing(player, world), "") << c.name;
        EXPECT_EQ(player.position, (WorldPosition{16.0, kRestingY})) << c.name;
        EXPECT_EQ(player.velocity_y, 0.0) << c.name;
    }
}

TEST(Player, WalkingInTheAirIntoAnythingDoesNothing) {
    PlayerWorld world = flat_world();
    world.fill_cells_world(64, 160, 0, 100, MaterialTag::Sand1);  // a low ledge
    // The box covers x 16 to 63, right beside the sand at 64, so the fall itself is free and y
    // gains 0.1. Only the sideways move is refused, and without ground under the player no step or
    // hop is tried.
    Player player = player_at(16.0, 50.0);
    player.moving_right = true;
    EXPECT_EQ(update_capturing(player, world), "");
    EXPECT_EQ(player.position.x, 16.0);
    EXPECT_NEAR(player.position.y, 50.1, 1e-12);
    EXPECT_FALSE(player.on_ground);
}

TEST(Player, LiquidsAndFireDoNotStopTheWalkButSmokeDoes) {
    struct Case {
        MaterialTag tag;
        bool stops;
    };
    const Case cases[] = {
        {MaterialTag::Water, false},   {MaterialTag::Acid, false},
        {MaterialTag::Methane, false}, {MaterialTag::Fire, false},
        {MaterialTag::FireSpark, false}, {MaterialTag::Smoke, true},
    };
    for (const Case& c : cases) {
        PlayerWorld world = flat_world();
        // The column fills the whole height of the box, so smoke can't be stepped onto and stops
        // the walk, while for the other tags the player walks into the column without any output.
        world.fill_cells_world(64, 160, 0, 320, c.tag);  // taller than the box
        Player player = player_at(16.0, kRestingY);
        player.moving_right = true;
        EXPECT_EQ(update_capturing(player, world), "") << to_string(c.tag);
        EXPECT_EQ(player.position.x, c.stops ? 16.0 : 19.0) << to_string(c.tag);
        EXPECT_EQ(player.position.y, kRestingY) << to_string(c.tag);
    }
}

TEST(Player, WalkingMovesThreeUnitsAndBothKeysGoLeft) {
    const PlayerWorld world = flat_world();
    struct Case {
        bool left;
        bool right;
        double x;
    };
    // With both keys held the result is 97, not 100: left takes precedence and the two do not
    // cancel out.
    for (const Case& c : {Case{false, false, 100.0}, Case{true, false, 97.0},
                          Case{false, true, 103.0}, Case{true, true, 97.0}}) {
        Player player = player_at(100.0, kRestingY);
        player.moving_left = c.left;
        player.moving_right = c.right;
        player.moving_down = true;  // not read by the physics
        player.update(world.tiles, world.materials);
        EXPECT_EQ(player.position, (WorldPosition{c.x, kRestingY}));
        EXPECT_TRUE(player.on_ground);
    }
}

TEST(Player, StepsDownAcrossChunkBordersAndNegativeCoordinates) {
    // Ground at tile row -1 (world -32..-1) across the chunk border at x = 0.
    PlayerWorld world;
    world.add_chunks(-1, 0, -1, 0);
    world.fill_tiles(-10, 10, -1, -1, TileKind::Stone);
    world.fill_cells_world(-40, 0, -40, -32, MaterialTag::Dirt1);  // 8 units of dirt
    // The bottom row starts at -32.95, so the player first sinks towards the stone at -32 while
    // walking right to the dirt at x -40.
    Player player = player_at(-100.0, -32.0 - 92.0 + 0.05);
    player.moving_right = true;
    std::string printed;
    for (int tick = 0; tick < 60; ++tick) printed += update_capturing(player, world);
    // Stepped onto the dirt once, walked off it, and stands on the stone past the border.
    EXPECT_NE(printed.find("Moved"), std::string::npos);
    // Past x 0 the whole box has left the dirt. y between -124 and -123 puts the bottom row in the
    // last unit above the stone, so the 8 units gained by the step are lost again.
    EXPECT_GT(player.position.x, 10.0);
    EXPECT_TRUE(player.on_ground);
    EXPECT_GE(player.position.y, -124.0);
    EXPECT_LT(player.position.y, -123.0);
}

// A rough random landscape around the chunk corner at (0, 0), with the material chunk (-1, -1)
// missing: no material lies there.
PlayerWorld landscape(uint64_t seed) {
    PlayerWorld world;
    world.add_tile_chunk(-1, -1);
    world.add_tile_chunk(0, -1);
    world.add_tile_chunk(-1, 0);
    world.add_tile_chunk(0, 0);
    world.add_material_chunk(0, -1);
    world.add_material_chunk(-1, 0);
    world.add_material_chunk(0, 0);
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> step(-1, 1);
    int ground = 3;  // tile row of the ground
    for (int64_t x = -30; x < 30; ++x) {
        // The ground changes by at most one tile per column, which keeps tile steps within the 32
        // units a hop can clear, and the clamp leaves at least the rows 6 to 11 filled.
        ground = std::clamp(ground + step(rng), -2, 6);
        for (int64_t y = ground; y < 12; ++y) {
            // About one tile in five is a torch, which does not collide, so the ground has holes
            // that the box may partly hang over.
            world.put_tile(x, y, rng() % 5 == 0 ? TileKind::Torch : TileKind::Dirt);
        }
        // Heaps of material on top.
        const int64_t heap = rng() % 2 == 0 ? 0 : static_cast<int64_t>(rng() % 12);
        for (int64_t cx = x * 8; cx < x * 8 + 8; ++cx) {
            for (int64_t cy = ground * 8 - heap; cy < ground * 8; ++cy) {
                // Cells with both coordinates negative belong to the material chunk that was not
                // added.
                if (cx < 0 && cy < 0) continue;
                world.put_cell(cx, cy, static_cast<MaterialTag>(rng() % MATERIAL_TAG_COUNT));
            }
        }
    }
    return world;
}

TEST(Player, UpdateMatchesTheStepByStepReference) {
    int moved = 0;
    int hops = 0;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        const PlayerWorld world = landscape(seed);
        std::mt19937_64 rng(seed * 7919);
        std::uniform_real_distribution<double> start(-600.0, 600.0);
        Player fast = player_at(start(rng), -300.0 + start(rng) * 0.2);
        // The copy is made before the first update, so both players start from the same state and
        // any later difference comes from the two update functions.
        Player reference = fast;
        for (int tick = 0; tick < 600; ++tick) {
            if (tick % 15 == 0) {
                const uint64_t keys = rng();
                // Left is held in 3 of 8 draws. As it wins over right, right takes effect in 5/8 *
                // 1/2 = 5 of 16, which keeps the walk roughly balanced around its start. Jumping
                // needs two set bits, so it is held in a quarter of the draws, each lasting 15
                // ticks.
                fast.moving_left = (keys & 1) != 0 && (keys & 6) != 0;
                fast.moving_right = (keys & 8) != 0;
                fast.jumping = (keys & 48) == 48;
                reference.moving_left = fast.moving_left;
                reference.moving_right = fast.moving_right;
                reference.jumping = fast.jumping;
            }
            std::ostringstream expected_output;
            const std::string output = update_capturing(fast, world);
            reference_update(reference, world.tiles, world.materials, expected_output);
            ASSERT_EQ(output, expected_output.str()) << "seed " << seed << " tick " << tick;
            // Positions and velocities are compared exactly, without a tolerance, so update has to
            // round just as the reference does. A tiny difference would otherwise grow over the
            // 600 ticks.
            ASSERT_EQ(fast.position, reference.position) << "seed " << seed << " tick " << tick;
            ASSERT_EQ(fast.velocity_y, reference.velocity_y) << "seed " << seed;
            ASSERT_EQ(fast.on_ground, reference.on_ground) << "seed " << seed;
            if (output.find("Moved") != std::string::npos) ++moved;
            // Text without "Moved" comes from a ledge of tiles that gave a hop; an empty text
            // means that no ledge was climbed in this tick.
            if (output.find("Moved") == std::string::npos && !output.empty()) ++hops;
        }
    }
    // The walks met both kinds of ledge.
    EXPECT_GT(moved, 10);
    EXPECT_GT(hops, 2);
}

}  // namespace
}  // namespace duskmire
