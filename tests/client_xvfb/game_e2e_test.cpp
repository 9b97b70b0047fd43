// The game program end to end: started in a run folder of its own under a virtual X server,
// driven with real input through xdotool, judged by its log, its output and the screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client_xvfb/game_session.h"
#include "client_xvfb/program.h"
#include "client_xvfb/screenshot.h"
#include "client_xvfb/xvfb_session.h"
#include "renderer_vulkan/layers/background_layer.h"
#include "renderer_vulkan/load_texture.h"

namespace duskmire {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::click;
using testing_support::keep_screenshot;
using testing_support::Program;
using testing_support::quit_with_escape;
using testing_support::read_file;
using testing_support::Rgb;
using testing_support::Screenshot;
using testing_support::screenshot_when;
using testing_support::start_game;
using testing_support::take_screenshot;
using testing_support::tap_key;
using testing_support::wait_until_still;
using testing_support::xdotool;
using testing_support::XvfbSession;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The backdrop's pixel under window pixel (x, y): the picture is fixed to the window, each of
// its pixels over 5 × 5 window pixels.
Rgb backdrop_at(int x, int y) {
    static const Picture backdrop =
        read_picture((testing_support::run_directory() / BACKGROUND_TEXTURE_PATH).string());
    const size_t i = (static_cast<size_t>(y / 5) * backdrop.width + static_cast<size_t>(x / 5)) * 4;
    return {backdrop.rgba[i], backdrop.rgba[i + 1], backdrop.rgba[i + 2]};
}

bool shows_backdrop(const Screenshot& shot, int x, int y) {
    const Rgb pixel = shot.at(x, y);
    const Rgb backdrop = backdrop_at(x, y);
    return std::abs(pixel.r - backdrop.r) <= 2 && std::abs(pixel.g - backdrop.g) <= 2 &&
           std::abs(pixel.b - backdrop.b) <= 2;
}

// Pixels of the rectangle [x0, x1) × [y0, y1) that show the backdrop.
int count_backdrop(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) count += shows_backdrop(shot, x, y);
    }
    return count;
}

// The screenshot with the backdrop blacked out: what moves with the world (and the character,
// which the camera keeps in place).
Screenshot world_only(Screenshot shot) {
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shows_backdrop(shot, x, y)) shot.pixels[static_cast<size_t>(y) * shot.width + x] = {};
        }
    }
    return shot;
}

constexpr Rgb kSand{221, 213, 128};
constexpr Rgb kDirt{122, 72, 65};

double srgb_to_linear(int byte) {
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
int linear_to_srgb(double c) {
    const double s = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
}

// Pixels of the rectangle that show `colour` under some light of at least a third: the light
// multiplies each channel in linear light; what lies in the open keeps its colour, material
// heaped up is lit only from its surface. Red gives the light's strength, green and blue must
// follow it (blue a little more loosely: light in filled cells keeps more blue).
int count_lit(const Screenshot& shot, Rgb colour, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb& p = shot.at(x, y);
            const double light = srgb_to_linear(p.r) / srgb_to_linear(colour.r);
            if (light < 0.33 || light > 1.02) continue;
            const int green = linear_to_srgb(srgb_to_linear(colour.g) * light);
            const int blue = linear_to_srgb(srgb_to_linear(colour.b) * light);
            count += std::abs(p.g - green) <= 6 && p.b - blue >= -6 && p.b - blue <= 12;
        }
    }
    return count;
}

class GameEndToEnd : public ::testing::Test {
protected:
    XvfbSession x{kWidth, kHeight};
    fs::path folder = testing_support::make_run_folder(x.directory());
};

TEST_F(GameEndToEnd, StartsLogsItsStartAndQuitsOnEscape) {
    // A log left from an earlier run is emptied.
    std::ofstream(folder / "client.log") << "an earlier run's line\n";
    std::unique_ptr<Program> game = start_game(x, folder);
    xdotool("keydown d");
    std::this_thread::sleep_for(300ms);
    xdotool("keyup d");
    tap_key("2");
    click(kWidth - 160, 120, 3, 100ms);
    click(200, 40, 1, 100ms);
    quit_with_escape(*game);

    // The log: this run's lines only, every one in the line format, the loop's start in order.
    const std::string log = read_file(folder / "client.log");
    EXPECT_EQ(log.find("an earlier run's line"), std::string::npos);
    const std::regex line_format("[0-2][0-9]:[0-5][0-9]:[0-5][0-9] \\[INFO\\] .*");
    std::vector<std::string> messages;
    for (const std::string& line : lines_of(log)) {
        EXPECT_TRUE(std::regex_match(line, line_format)) << line;
        if (line.size() > 16) messages.push_back(line.substr(16));
    }
    const std::vector<std::string> expected_order = {"Layers available:", "Using device: ",
                                                     "Refresh Rate: ", "Target FPS: 60",
                                                     "Frames per tick: 0.5"};
    size_t next = 0;
    for (const std::string& message : messages) {
        if (next < expected_order.size() && message.rfind(expected_order[next], 0) == 0) ++next;
    }
    EXPECT_EQ(next, expected_order.size()) << log;

    // Standard output: the start-up timings in order, before the loop's first log line.
    const std::string out = game->out();
    const std::regex startup(
        "Gen took: [0-9.]+ms\nRender chunks took: [0-9.]+ms\nClone chunk: [0-9.]+ms\n"
        "Clone mat chunk: [0-9.]+ms\nSome\\(Tile \\{[^\n]*\\}\\)\nNone\n");
    EXPECT_TRUE(std::regex_search(out, startup)) << out;
    EXPECT_LT(out.find("None\n"), out.find("Refresh Rate: "));
    // Output into a file, and the log file, carry no colour codes.
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(log.find('\x1b'), std::string::npos);

    EXPECT_TRUE(x.validation_active());
    EXPECT_EQ(x.validation_messages(), "");
}

TEST_F(GameEndToEnd, WalksPoursAndPlacesWithKeyboardAndMouse) {
    std::unique_ptr<Program> game = start_game(x, folder);

    // Walk right: the world scrolls left under the camera that follows the player.
    const Screenshot standing = take_screenshot(x.display());
    keep_screenshot(standing, "standing");
    // The backdrop stays where it is; the world's shift is searched within 200 pixels across
    // (at 3 pixels a tick a walk goes 90 pixels between two screenshots, so the first look comes
    // early) and 160 up or down (the walk may go down a slope).
    const Screenshot standing_world = world_only(standing);
    const auto walked_right = [&](const Screenshot& shot) {
        return estimate_shift(standing_world, world_only(shot), 200, 160, 4).dx;
    };
    xdotool("keydown d");
    std::this_thread::sleep_for(200ms);
    const Screenshot walking = screenshot_when(x, [&](const Screenshot& shot) { return walked_right(shot) > 40; });
    xdotool("keyup d");
    keep_screenshot(walking, "walked");
    EXPECT_GT(walked_right(walking), 40) << "the view did not follow a walk to the right";
    wait_until_still(x);

    // Pour sand into the sky above the player: it falls and settles below the brush.
    const int pour_x = kWidth / 2 - 140;
    const int pour_y = 40;
    const int column_x0 = pour_x - 96;
    const int column_x1 = pour_x + 128;
    click(pour_x, pour_y, 1, 250ms);
    Screenshot previous = take_screenshot(x.display());
    const auto sand_at_brush = [&](const Screenshot& shot) {
        return count_lit(shot, kSand, pour_x, pour_y, pour_x + 32, pour_y + 32);
    };
    const auto sand_below = [&](const Screenshot& shot) {
        return count_lit(shot, kSand, column_x0, pour_y + 48, column_x1, kHeight);
    };
    const Screenshot settled = screenshot_when(x, [&](const Screenshot& shot) {
        std::this_thread::sleep_for(500ms);
        const bool resting = shot.difference(previous, column_x0, pour_y, column_x1, kHeight) < 0.5;
        previous = shot;
        return resting && sand_at_brush(shot) == 0 && sand_below(shot) > 500;
    });
    keep_screenshot(settled, "poured");
    EXPECT_EQ(sand_at_brush(settled), 0) << "sand stayed where it was poured";
    EXPECT_GT(sand_below(settled), 500) << "no sand lies below the brush";

    // 2 selects dirt; dirt poured beside the sand shows in dirt colour.
    tap_key("2");
    click(pour_x + 200, pour_y, 1, 150ms);
    const auto dirt_below = [&](const Screenshot& shot) {
        return count_lit(shot, kDirt, pour_x + 100, pour_y + 48, pour_x + 360, kHeight);
    };
    const Screenshot dirt = screenshot_when(x, [&](const Screenshot& shot) { return dirt_below(shot) > 200; });
    keep_screenshot(dirt, "dirt");
    EXPECT_GT(dirt_below(dirt), 200);

    // A right click places the selected block (dirt) in the sky, where the backdrop showed.
    const int block_x = kWidth - 160;
    const int block_y = 120;
    const Screenshot before_block = take_screenshot(x.display());
    click(block_x, block_y, 3, 100ms);
    // The tile under the cursor lies within 32 pixels of it in every direction; a block covers
    // most of its 32 by 32 pixels (a lone block has rounded corners).
    const auto backdrop_pixels = [&](const Screenshot& shot) {
        return count_backdrop(shot, block_x - 32, block_y - 32, block_x + 32, block_y + 32);
    };
    const Screenshot with_block = screenshot_when(
        x, [&](const Screenshot& shot) { return backdrop_pixels(shot) <= 64 * 64 - 700; }, 10s);
    keep_screenshot(with_block, "block");
    EXPECT_EQ(backdrop_pixels(before_block), 64 * 64) << "the block's place was not open sky";
    EXPECT_LE(backdrop_pixels(with_block), 64 * 64 - 700) << "no block appeared under the cursor";

    quit_with_escape(*game);
    EXPECT_EQ(x.validation_messages(), "");
}

}  // namespace
}  // namespace duskmire
