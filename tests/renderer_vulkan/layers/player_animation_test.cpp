#include "renderer_vulkan/layers/player_animation.h"

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

// A stretch of ticks with the same input and motion.
struct Ticks {
    int count;
    bool left = false;
    bool right = false;
    bool on_ground = true;
    double velocity_y = 0.0;
};

constexpr double kRising = -3.0;
constexpr double kFalling = 1.0;

std::string frame_line(int frame, int last) {
    return "frame: " + std::to_string(frame) + ", waiting_ticks: 0, frame_end: " +
           std::to_string(last);
}
std::string transition_line(int left) { return "Transition in frames: " + std::to_string(left); }

// What one run printed, each line after the number of the tick (from 1) that printed it.
struct Played {
    std::vector<std::string> lines;
    std::vector<uint32_t> columns;  // the sheet column drawn after each tick
    std::vector<uint32_t> rows;     // and the sheet row
    PlayerAnimation animation;
};

Played run(const std::vector<Ticks>& stretches) {
    Played result;
    int tick = 0;
    for (const Ticks& stretch : stretches) {
        Player player;
        player.moving_left = stretch.left;
        player.moving_right = stretch.right;
        player.on_ground = stretch.on_ground;
        player.velocity_y = stretch.velocity_y;
        for (int i = 0; i < stretch.count; ++i) {
            ++tick;
            std::ostringstream out;
            result.animation.choose(player, out);
            std::istringstream printed(out.str());
            for (std::string line; std::getline(printed, line);) {
                result.lines.push_back(std::to_string(tick) + " " + line);
            }
            result.columns.push_back(result.animation.sheet_column());
            result.rows.push_back(result.animation.sheet_row());
        }
    }
    return result;
}

std::string at(int tick, const std::string& line) { return std::to_string(tick) + " " + line; }

struct Case {
    const char* name;
    std::vector<Ticks> ticks;
    std::vector<std::string> lines;
    PlayerAnimationKind anim;
    uint8_t frame;
    bool facing_right;
};

std::vector<std::string> walk_lines(int first_tick, int from_frame, int to_frame) {
    std::vector<std::string> lines;
    for (int frame = from_frame; frame <= to_frame; ++frame) {
        lines.push_back(at(first_tick + 9 * (frame - from_frame), frame_line(frame, 9)));
    }
    return lines;
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(PlayerAnimation, TickSequences) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        // Standing still: frame changes after 61, 61 and 241 ticks, then again.
        {"idle rhythm",
         {{726}},
         {at(61, frame_line(1, 0)), at(122, frame_line(1, 0)), at(363, frame_line(1, 0)),
          at(424, frame_line(1, 0)), at(485, frame_line(1, 0)), at(726, frame_line(1, 0))},
         PlayerAnimationKind::Idle,
         0,
         false},
        // Walking right: a frame every 9 ticks through the ten columns, 90 ticks a cycle.
        {"walk cycle",
         {{90, false, true}},
         walk_lines(9, 1, 10),
         PlayerAnimationKind::Walk,
         0,
         true},
        // Releasing the key at tick 21: two more frame changes, then Idle.
        {"releasing the keys",
         {{20, false, true}, {100}},
         joined({walk_lines(9, 1, 2),
                 {at(27, frame_line(3, 9)), at(27, transition_line(1)), at(36, frame_line(4, 9)),
                  at(36, transition_line(0)), at(97, frame_line(1, 0))}}),
         PlayerAnimationKind::Idle,
         0,
         true},
        // Pressing again while the transition is pending: Idle still comes at tick 36, and the
        // next tick starts the walk from its first frame.
        {"renewed input during a pending transition",
         {{20, false, true}, {3}, {20, false, true}},
         joined({walk_lines(9, 1, 2),
                 {at(27, frame_line(3, 9)), at(27, transition_line(1)), at(36, frame_line(4, 9)),
                  at(36, transition_line(0))}}),
         PlayerAnimationKind::Walk,
         0,
         true},
        // Rising, then falling from tick 11 (four frames of FallStart, then Fall), then landing.
        {"jump, fall start, fall, idle",
         {{10, false, false, false, kRising}, {40, false, false, false, kFalling}, {2}},
         {at(19, frame_line(1, 3)), at(28, frame_line(2, 3)), at(37, frame_line(3, 3)),
          at(46, frame_line(4, 3))},
         PlayerAnimationKind::Idle,
         0,
         false},
        // Landing with a key held: Idle on landing, the walk from the next tick.
        {"landing while walking",
         {{3, false, true, false, kFalling}, {2, false, true}},
         {},
         PlayerAnimationKind::Walk,
         0,
         true},
        // Walking off a ledge: not on the ground, not rising.
        {"walking off a ledge",
         {{5, false, true}, {1, false, true, false, 0.0}},
         {},
         PlayerAnimationKind::FallStart,
         0,
         true},
        // Both keys held: walking, facing left.
        {"both keys", {{1, true, true}}, {}, PlayerAnimationKind::Walk, 0, false},
        // A velocity that is not a number in the air changes nothing.
        {"velocity not a number", {{5, false, false, false, nan}}, {}, PlayerAnimationKind::Idle, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played result = run(c.ticks);
        EXPECT_EQ(result.lines, c.lines);
        EXPECT_EQ(result.animation.anim, c.anim);
        EXPECT_EQ(int{result.animation.frame}, int{c.frame});
        EXPECT_EQ(result.animation.facing_right, c.facing_right);
        EXPECT_FALSE(result.animation.pending.has_value());
    }
}

TEST(PlayerAnimation, WalkShowsColumnsZeroToNineOfRowOneNineTicksEach) {
    const Played result = run({{180, false, true}});
    for (size_t i = 0; i < result.columns.size(); ++i) {
        // Tick i + 1 shows the frame it reached: one more every 9 ticks from tick 9.
        EXPECT_EQ(result.columns[i], ((i + 1) / 9) % 10) << "tick " << i + 1;
        EXPECT_EQ(result.rows[i], 1u) << "tick " << i + 1;
    }
}

TEST(PlayerAnimation, RowsFollowTheJump) {
    const Played result = run({{10, false, false, false, kRising}, {40, false, false, false, kFalling}, {1}});
    EXPECT_EQ(result.rows[0], 2u);    // rising: Jump
    EXPECT_EQ(result.rows[10], 3u);   // from the tick the velocity is no longer negative: FallStart
    EXPECT_EQ(result.rows[44], 3u);
    EXPECT_EQ(result.rows[45], 4u);   // after its four frames: Fall
    EXPECT_EQ(result.rows[50], 0u);   // landed: Idle
}

TEST(PlayerAnimation, StartsIdleFacingLeftWithNothingPending) {
    const PlayerAnimation animation;
    EXPECT_EQ(animation.anim, PlayerAnimationKind::Idle);
    EXPECT_EQ(animation.frame, 0);
    EXPECT_EQ(animation.tick, 0);
    EXPECT_EQ(animation.loops, 0);
    EXPECT_FALSE(animation.facing_right);
    EXPECT_FALSE(animation.pending.has_value());
    EXPECT_EQ(animation.countdown, 0);
    EXPECT_EQ(to_string(PlayerAnimationKind::FallStart), "FallStart");
}

}  // namespace
}  // namespace duskmire
