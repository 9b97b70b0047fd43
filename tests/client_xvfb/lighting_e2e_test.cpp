// The game's light end to end: the game program under a virtual X server at the start area,
// judged by the screen. The open surface keeps its colours, the ground deep below it is dark,
// and a torch placed in that darkness lights the blocks around it. The last screen is kept as
// "screenshots/lighting-start-area.png" in the build folder.
#include <gtest/gtest.h>

#include <spng.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "client_xvfb/game_session.h"
#include "client_xvfb/program.h"
#include "client_xvfb/screenshot.h"
#include "client_xvfb/xvfb_session.h"

namespace duskmire {
namespace {

using namespace std::chrono_literals;
using testing_support::click;
using testing_support::keep_screenshot;
using testing_support::Program;
using testing_support::quit_with_escape;
using testing_support::Rgb;
using testing_support::Screenshot;
using testing_support::screenshot_when;
using testing_support::start_game;
using testing_support::take_screenshot;
using testing_support::tap_key;
using testing_support::XvfbSession;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr Rgb kBlack{0, 0, 0};

// Pixels of the square of `half` pixels around (x, y), without the square of `hole` pixels
// around it, that are not near black.
int lit_around(const Screenshot& shot, int x, int y, int half, int hole) {
    int lit = 0;
    for (int py = std::max(y - half, 0); py < std::min(y + half, shot.height); ++py) {
        for (int px = std::max(x - half, 0); px < std::min(x + half, shot.width); ++px) {
            if (std::abs(px - x) < hole && std::abs(py - y) < hole) continue;
            const Rgb& p = shot.at(px, py);
            lit += std::max({p.r, p.g, p.b}) > 24;
        }
    }
    return lit;
}

// Mean of the brightest channel over the same ring.
double brightness_around(const Screenshot& shot, int x, int y, int half, int hole) {
    double sum = 0.0;
    int count = 0;
    for (int py = std::max(y - half, 0); py < std::min(y + half, shot.height); ++py) {
        for (int px = std::max(x - half, 0); px < std::min(x + half, shot.width); ++px) {
            if (std::abs(px - x) < hole && std::abs(py - y) < hole) continue;
            const Rgb& p = shot.at(px, py);
            sum += std::max({p.r, p.g, p.b});
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

// The centre of a 96 by 96 square of the lower half that is nearly black throughout, looked
// for on a 16-pixel grid; none when the lower half has no such darkness.
std::optional<std::pair<int, int>> dark_square(const Screenshot& shot) {
    for (int y = shot.height - 96; y >= shot.height / 2; y -= 16) {
        for (int x = 0; x + 96 <= shot.width; x += 16) {
            if (shot.count_near(kBlack, 8, x, y, x + 96, y + 96) == 96 * 96) {
                return std::pair{x + 48, y + 48};
            }
        }
    }
    return std::nullopt;
}

// Keeps `shot` as "screenshots/<name>.png" in the build folder.
void keep_png(const Screenshot& shot, const std::string& name) {
    const std::filesystem::path folder = testing_support::run_directory().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> rgb;
    rgb.reserve(shot.pixels.size() * 3);
    for (const Rgb& p : shot.pixels) rgb.insert(rgb.end(), {p.r, p.g, p.b});
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    std::FILE* file = std::fopen((folder / (name + ".png")).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    spng_set_png_file(context, file);
    spng_ihdr header{};
    header.width = static_cast<uint32_t>(shot.width);
    header.height = static_cast<uint32_t>(shot.height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(context, &header);
    EXPECT_EQ(spng_encode_image(context, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    spng_ctx_free(context);
    std::fclose(file);
}

class LightingEndToEnd : public ::testing::Test {
protected:
    XvfbSession x{kWidth, kHeight};
    std::filesystem::path folder = testing_support::make_run_folder(x.directory());
};

TEST_F(LightingEndToEnd, SkyLitSurfaceDarkGroundAndATorchsGlow) {
    std::unique_ptr<Program> game = start_game(x, folder);
    const Screenshot landed = take_screenshot(x.display());
    keep_screenshot(landed, "light-landed");

    // The player stands on the surface in the middle of the window: above it everything lies in
    // the open sky's full light and nothing is dark.
    EXPECT_EQ(landed.count_near(kBlack, 8, 0, 0, kWidth, kHeight / 4), 0)
        << "dark pixels in the sky";
    // Below it the ground is lit from its surface only: deep down it is black.
    const std::optional<std::pair<int, int>> dark = dark_square(landed);
    ASSERT_TRUE(dark.has_value()) << "no dark ground below the surface";
    const auto [torch_x, torch_y] = *dark;
    ASSERT_EQ(lit_around(landed, torch_x, torch_y, 48, 0), 0);

    // Select the torch (block ring: grass, wood, stone, torch) and place it in the dark.
    for (int i = 0; i < 4; ++i) tap_key("0");
    ASSERT_TRUE(game->wait_for_output("Selected block: Torch\n", 10s)) << game->out();
    click(torch_x, torch_y, 3, 100ms);
    // Its light spreads over the blocks around its tile, fading with the distance.
    const Screenshot glowing = screenshot_when(
        x, [&](const Screenshot& shot) { return lit_around(shot, torch_x, torch_y, 64, 24) > 4000; });
    keep_screenshot(glowing, "light-torch");
    keep_png(glowing, "lighting-start-area");
    EXPECT_GT(lit_around(glowing, torch_x, torch_y, 64, 24), 4000)
        << "the torch lit too little around it";
    EXPECT_GT(brightness_around(glowing, torch_x, torch_y, 40, 24),
              brightness_around(glowing, torch_x, torch_y, 64, 48))
        << "the light does not fade with the distance";

    quit_with_escape(*game);
    EXPECT_TRUE(x.validation_active());
    EXPECT_EQ(x.validation_messages(), "");
}

}  // namespace
}  // namespace duskmire
