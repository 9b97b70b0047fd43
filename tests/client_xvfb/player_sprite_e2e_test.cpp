// The player's character in the real game: started under a virtual X server and driven with
// xdotool, judged by the screen around the player's box and by the animation's lines on
// standard output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client_xvfb/game_session.h"
#include "client_xvfb/program.h"
#include "client_xvfb/screenshot.h"
#include "client_xvfb/xvfb_session.h"
#include "renderer_vulkan/layers/player_animation.h"
#include "renderer_vulkan/layers/player_layer.h"
#include "renderer_vulkan/load_texture.h"

namespace duskmire {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::keep_screenshot;
using testing_support::Program;
using testing_support::quit_with_escape;
using testing_support::Rgb;
using testing_support::Screenshot;
using testing_support::start_game;
using testing_support::take_screenshot;
using testing_support::xdotool;
using testing_support::XvfbSession;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The camera keeps the window's centre on the bottom-right corner of the player's 48 × 92 box,
// so the box lies at (352, 208) and the character's 128 × 128 quad 40 and 34 pixels further
// up and left.
constexpr int kBoxX = kWidth / 2 - 48;
constexpr int kBoxY = kHeight / 2 - 92;
constexpr int kQuadX = kBoxX - 40;
constexpr int kQuadY = kBoxY - 34;

// A frame of the sheet as the layer draws it: its column and row, mirrored or not.
struct SheetFrame {
    uint32_t column = 0;
    uint32_t row = 0;
    bool mirrored = false;
    friend bool operator==(const SheetFrame&, const SheetFrame&) = default;
};

std::string to_text(const SheetFrame& f) {
    return "(" + std::to_string(f.column) + ", " + std::to_string(f.row) + (f.mirrored ? ", mirrored)" : ")");
}

// Compares the screen's quad with every frame the animations use.
class SheetMatcher {
public:
    SheetMatcher()
        : sheet_(read_picture((testing_support::run_directory() / PLAYER_TEXTURE_PATH).string())) {}

    // The sheet texel under quad pixel (u, v) of `frame`.
    const uint8_t* texel(const SheetFrame& frame, int u, int v) const {
        const uint32_t x = frame.mirrored ? 63 - static_cast<uint32_t>(u) / 2 : static_cast<uint32_t>(u) / 2;
        const size_t i = ((frame.row * 64 + static_cast<uint32_t>(v) / 2) * sheet_.width + frame.column * 64 + x) * 4;
        return &sheet_.rgba[i];
    }

    // Of the character's opaque pixels in `frame`, the share that the screen shows within 2 per
    // channel.
    double share_shown(const Screenshot& shot, const SheetFrame& frame) const {
        int opaque = 0;
        int shown = 0;
        for (int v = 0; v < 128; ++v) {
            for (int u = 0; u < 128; ++u) {
                const uint8_t* t = texel(frame, u, v);
                if (t[3] == 0) continue;
                ++opaque;
                const Rgb& p = shot.at(kQuadX + u, kQuadY + v);
                shown += std::abs(p.r - t[0]) <= 2 && std::abs(p.g - t[1]) <= 2 && std::abs(p.b - t[2]) <= 2;
            }
        }
        return opaque == 0 ? 0.0 : static_cast<double>(shown) / opaque;
    }

    // The frame the screen shows best.
    SheetFrame best(const Screenshot& shot, double* share = nullptr) const {
        SheetFrame best_frame;
        double best_share = -1.0;
        for (const PlayerAnimationClip& clip : PLAYER_ANIMATIONS) {
            for (uint32_t column = 0; column <= clip.last_frame; ++column) {
                for (const bool mirrored : {false, true}) {
                    const SheetFrame frame{column, clip.sheet_row, mirrored};
                    const double s = share_shown(shot, frame);
                    if (s > best_share) {
                        best_share = s;
                        best_frame = frame;
                    }
                }
            }
        }
        if (share != nullptr) *share = best_share;
        return best_frame;
    }

private:
    Picture sheet_;
};

class PlayerSprite : public ::testing::Test {
protected:
    XvfbSession x{kWidth, kHeight};
    fs::path folder = testing_support::make_run_folder(x.directory());
    SheetMatcher matcher;
};

// Once the player has landed, the character stands where its box is: the idle frame, mirrored
// (it faces left until the first input), all but a few of its pixels as the sheet has them.
TEST_F(PlayerSprite, CharacterStandsWhereThePlayersBoxIs) {
    std::unique_ptr<Program> game = start_game(x, folder);
    const Screenshot standing = take_screenshot(x.display());
    keep_screenshot(standing, "character");
    double share = 0.0;
    const SheetFrame shown = matcher.best(standing, &share);
    EXPECT_EQ(shown, (SheetFrame{0, 0, true})) << to_text(shown);
    EXPECT_GT(share, 0.95);
    // Elsewhere, away from the quad, the character is not drawn: the box shifted by a quad's
    // width shows far less of it.
    Screenshot shifted = standing;
    for (int y = 0; y < kHeight; ++y) {
        for (int x0 = 0; x0 + 128 < kWidth; ++x0) {
            shifted.pixels[static_cast<size_t>(y) * kWidth + x0] =
                standing.at(x0 + 128, y);
        }
    }
    EXPECT_LT(matcher.share_shown(shifted, {0, 0, true}), 0.5);

    quit_with_escape(*game);
    EXPECT_EQ(x.validation_messages(), "");
}

// Walking right for a second: the screen shows the walk's frames as they are (facing right),
// more than one of them, and standard output has the walk's frame lines.
TEST_F(PlayerSprite, WalkingRightShowsWalkFramesFacingRight) {
    std::unique_ptr<Program> game = start_game(x, folder);
    const size_t output_before = game->out().size();

    xdotool("keydown d");
    const auto start = std::chrono::steady_clock::now();
    std::set<uint32_t> walk_columns;
    std::vector<std::string> seen;
    while (std::chrono::steady_clock::now() - start < 1s) {
        const Screenshot shot = take_screenshot(x.display());
        double share = 0.0;
        const SheetFrame frame = matcher.best(shot, &share);
        seen.push_back(to_text(frame) + " " + std::to_string(share));
        // The first look may come before the first tick with the key held.
        if (frame == SheetFrame{0, 0, true}) continue;
        EXPECT_FALSE(frame.mirrored) << to_text(frame);
        EXPECT_GT(share, 0.9) << to_text(frame);
        if (frame.row == 1) walk_columns.insert(frame.column);
        if (walk_columns.size() == 1) keep_screenshot(shot, "walking-right");
        std::this_thread::sleep_for(50ms);
    }
    xdotool("keyup d");
    std::string frames;
    for (const std::string& text : seen) frames += text + "\n";
    EXPECT_GE(walk_columns.size(), 2u) << frames;

    const std::string output = game->out().substr(output_before);
    EXPECT_NE(output.find(", waiting_ticks: 0, frame_end: 9\n"), std::string::npos) << output;

    quit_with_escape(*game);
    EXPECT_EQ(x.validation_messages(), "");
}

}  // namespace
}  // namespace duskmire
