/*
 * Drives the running game through xdotool shell calls and follows its progress by polling
 * screenshots. Starting the game is a chain of waits: for its output, a drawn frame, the idle line
 * and then a still screen, with one polling loop behind both screen waits. A screen wait that
 * times out reports nothing itself and hands back its last screenshot, so the caller has to check
 * that picture.
 */
#include "client_xvfb/game_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

namespace duskmire::testing_support {

using namespace std::chrono_literals;

void xdotool(const std::string& arguments) {
    // A fatal assertion leaves only this function, so click, for one, still goes on to its next
    // step after a failed call.
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

void tap_key(const std::string& key) {
    xdotool("keydown " + key);
    std::this_thread::sleep_for(100ms);
    xdotool("keyup " + key);
}

void click(int x, int y, int button, std::chrono::milliseconds held) {
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(100ms);
    xdotool("mousedown " + std::to_string(button));
    std::this_thread::sleep_for(held);
    xdotool("mouseup " + std::to_string(button));
}

Screenshot screenshot_when(const XvfbSession& x, const std::function<bool(const Screenshot&)>& done,
                           std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Screenshot shot = take_screenshot(x.display());
    // `done` runs exactly once per screenshot, before the clock is read, so it may keep state
    // between calls as wait_until_still does.
    while (!done(shot) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(250ms);
        shot = take_screenshot(x.display());
    }
    return shot;
}

Screenshot wait_until_still(const XvfbSession& x) {
    Screenshot previous = take_screenshot(x.display());
    return screenshot_when(x, [&](const Screenshot& shot) {
        std::this_thread::sleep_for(250ms);
        // With a height of 600 the comparison starts at row 320.
        const bool still =
            shot.difference(previous, 0, shot.height / 2 + 20, shot.width, shot.height) == 0.0;
        previous = shot;
        return still;
    });
}

std::unique_ptr<Program> start_game(const XvfbSession& x, const std::filesystem::path& folder) {
    auto game = std::make_unique<Program>(run_directory() / "duskmire-client", folder);
    // ASSERT needs a void function, so a failed wait here is recorded and the later waits still
    // run.
    EXPECT_TRUE(game->wait_for_output("None\n", 60s)) << game->out() << game->err();
    // The first frames reach the screen: it no longer shows one colour only.
    const Screenshot drawn = screenshot_when(x, [](const Screenshot& shot) {
        return shot.count_near(shot.at(0, 0), 0, 0, 0, shot.width, shot.height) <
               shot.width * shot.height;
    });
    EXPECT_LT(drawn.count_near(drawn.at(0, 0), 0, 0, 0, drawn.width, drawn.height),
              drawn.width * drawn.height)
        << "the game drew no frame";
    // The character's idle frame lines ("frame_end: 0", no other animation has one frame)
    // begin half a second after it has landed; the backdrop alone would look still in mid-air.
    EXPECT_TRUE(game->wait_for_output("frame_end: 0\n", 60s)) << game->out();
    wait_until_still(x);
    return game;
}

void quit_with_escape(Program& game) {
    tap_key("Escape");
    const std::optional<int> code = game.wait_for_exit(30s);
    // Returns before an empty `code` could be dereferenced below.
    ASSERT_TRUE(code.has_value()) << "the game did not end on Escape";
    EXPECT_EQ(*code, 0) << game.err();
}

void keep_screenshot(const Screenshot& shot, const std::string& name) {
    shot.save_ppm((run_directory().parent_path() / ("e2e-" + name + ".ppm")).string());
}

}  // namespace duskmire::testing_support
