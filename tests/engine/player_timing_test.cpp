// Mean Player::update time, against the step-by-step reference over point-by-point tests.
// Run on demand: engine_tests --gtest_also_run_disabled_tests --gtest_filter='PlayerTiming*'

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>

#include "engine/player.h"
#include "engine/support/player_world.h"

namespace duskmire {
namespace {

using testing_support::PlayerWorld;
using testing_support::reference_update;

using Update = std::function<void(Player&, const PlayerWorld&)>;

// Mean microseconds per update over `ticks` ticks of a player walking right from `start`,
// after one untimed pass over the same walk to warm the caches.
double mean_update_us(const PlayerWorld& world, Player start, int ticks, const Update& update) {
    constexpr int kTimedPasses = 3;
    std::ostringstream sink;
    std::streambuf* const saved = std::cout.rdbuf(sink.rdbuf());
    std::chrono::steady_clock::duration timed{};
    for (int pass = 0; pass <= kTimedPasses; ++pass) {
        Player player = start;
        const auto begin = std::chrono::steady_clock::now();
        for (int tick = 0; tick < ticks; ++tick) update(player, world);
        if (pass > 0) timed += std::chrono::steady_clock::now() - begin;
        sink.str({});
    }
    std::cout.rdbuf(saved);
    return std::chrono::duration<double, std::micro>(timed).count() / (ticks * kTimedPasses);
}

void report(const char* scenario, const PlayerWorld& world, const Player& start, int ticks) {
    const Update fast = [](Player& p, const PlayerWorld& w) { p.update(w.tiles, w.materials); };
    const Update reference = [](Player& p, const PlayerWorld& w) {
        reference_update(p, w.tiles, w.materials);
    };
    const double fast_us = mean_update_us(world, start, ticks, fast);
    const double reference_us = mean_update_us(world, start, ticks, reference);
    std::printf("%s: fast %.2f us, point by point %.2f us per update (%.0fx)\n", scenario,
                fast_us, reference_us, reference_us / fast_us);
}

PlayerWorld ground_world() {
    PlayerWorld world;
    world.add_chunks(0, 1, -1, 0);
    world.fill_tiles(0, 255, 10, 10, TileKind::Dirt);
    return world;
}

Player walker() {
    Player player;
    player.position = {16.0, 228.9375};
    player.moving_right = true;
    return player;
}

TEST(PlayerTiming, DISABLED_FlatGround) {
    // 1000 ticks cover 3000 units, across the chunk border at 4096 - 16 units.
    report("flat ground walk", ground_world(), walker(), 1000);
}

TEST(PlayerTiming, DISABLED_SandHeap) {
    // A heap rising half a unit per unit from x 200 to its top at x 800, 300 units high; the
    // player steps up it a few units per tick and then walks down the far side.
    PlayerWorld world = ground_world();
    for (int64_t x = 200; x < 1400; x += 4) {
        const int64_t height = (std::min(x - 200, 1400 - x) / 2) / 4 * 4;
        world.fill_cells_world(x, x + 4, 320 - height, 320, MaterialTag::Sand1);
    }
    report("walk into a sand heap", world, walker(), 400);
}

TEST(PlayerTiming, DISABLED_AgainstATallWall) {
    // Every tick tries all 33 step-up positions in vain.
    PlayerWorld world = ground_world();
    world.fill_cells_world(64, 128, 0, 320, MaterialTag::Stone);
    report("pressed against a tall wall", world, walker(), 400);
}

}  // namespace
}  // namespace duskmire
