// The editor overlay in the running game: the start-up lines of both glyph sets, and the
// material label following the number keys on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "client_xvfb/game_session.h"
#include "client_xvfb/program.h"
#include "client_xvfb/screenshot.h"
#include "client_xvfb/xvfb_session.h"

namespace duskmire {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::keep_screenshot;
using testing_support::Program;
using testing_support::quit_with_escape;
using testing_support::Screenshot;
using testing_support::screenshot_when;
using testing_support::start_game;
using testing_support::take_screenshot;
using testing_support::tap_key;
using testing_support::XvfbSession;

// The material label's text: left of the name ("Material: ") and the name, above the
// baseline at y 64, which a 64-pixel capital reaches from y 18.
constexpr int kLabelTop = 12;
constexpr int kLabelBaseline = 64;
constexpr int kNameStart = 250;
constexpr int kLabelEnd = 480;

// Which pixels of the rectangle are pure white: fully covered text.
std::vector<bool> white_mask(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    std::vector<bool> mask;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto& p = shot.at(x, y);
            mask.push_back(p.r == 255 && p.g == 255 && p.b == 255);
        }
    }
    return mask;
}

size_t count(const std::vector<bool>& mask) {
    return static_cast<size_t>(std::count(mask.begin(), mask.end(), true));
}

class OverlayEndToEnd : public ::testing::Test {
protected:
    XvfbSession x{800, 600};
    fs::path folder = testing_support::make_run_folder(x.directory());
};

TEST_F(OverlayEndToEnd, PrintsBothGlyphSetsAndTheMaterialLabelFollowsKeyTwo) {
    std::unique_ptr<Program> game = start_game(x, folder);

    // Standard output: per set the font's lines, then the diagnostics of H, e, l, o and the
    // space; the 64-pixel set first; then the swapchain images' lines.
    const std::string out = game->out();
    const std::string font_lines =
        "regular\n\\[Copyright\\] [^\n]+\n\\[Family\\] Roboto\n\\[SubFamily\\] Regular\n"
        "(\\[[A-Za-z]+\\] [^\n]+\n)+";
    const auto diagnostics = [](int cap_height) {
        const std::string placement = "Placement \\{ left: -?\\d+, top: \\d+, width: \\d+, height: ";
        return "H " + placement + std::to_string(cap_height) + " \\} len: \\d+\n" +
               "e " + placement + "\\d+ \\} len: \\d+\n" + "l " + placement +
               "\\d+ \\} len: \\d+\n" + "o " + placement + "\\d+ \\} len: \\d+\n" +
               "  Placement \\{ left: 0, top: 0, width: 0, height: 0 \\} len: 0\n";
    };
    const std::regex start_lines(font_lines + diagnostics(46) + font_lines + diagnostics(12) +
                                 "\\[0\\]: false\n");
    EXPECT_TRUE(std::regex_search(out, start_lines)) << out;

    // Key 2 selects the next material: the name in the label changes, "Material: " stays.
    const Screenshot before = take_screenshot(x.display());
    keep_screenshot(before, "overlay");
    const std::vector<bool> prefix = white_mask(before, 0, kLabelTop, kNameStart, kLabelBaseline);
    const std::vector<bool> name = white_mask(before, kNameStart, kLabelTop, kLabelEnd, kLabelBaseline);
    ASSERT_GT(count(prefix), 1000u) << "no white label at the top left";
    ASSERT_GT(count(name), 300u);
    tap_key("2");
    const Screenshot after = screenshot_when(x, [&](const Screenshot& shot) {
        return white_mask(shot, kNameStart, kLabelTop, kLabelEnd, kLabelBaseline) != name;
    });
    keep_screenshot(after, "overlay_dirt");
    EXPECT_NE(white_mask(after, kNameStart, kLabelTop, kLabelEnd, kLabelBaseline), name)
        << "the material's name did not change";
    EXPECT_EQ(white_mask(after, 0, kLabelTop, kNameStart, kLabelBaseline), prefix);

    quit_with_escape(*game);
    EXPECT_EQ(x.validation_messages(), "");
}

}  // namespace
}  // namespace duskmire
