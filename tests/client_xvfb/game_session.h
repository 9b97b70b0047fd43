#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "client_xvfb/program.h"
#include "client_xvfb/screenshot.h"
#include "client_xvfb/xvfb_session.h"

namespace duskmire::testing_support {

// Real input to the virtual X server of the current DISPLAY, through xdotool; a failed call
// fails the test.
void xdotool(const std::string& arguments);
// A key held for 100 ms, so that the press and the release never share one tick.
void tap_key(const std::string& key);
// Moves the pointer to (x, y), then holds `button` for `held`.
void click(int x, int y, int button, std::chrono::milliseconds held);

// Screenshots every quarter second until `done` holds for one (or `timeout` passes); gives the
// last. The game runs at whatever pace the machine allows, so a test waits for what it expects
// to see instead of sleeping a fixed time.
Screenshot screenshot_when(const XvfbSession& x, const std::function<bool(const Screenshot&)>& done,
                           std::chrono::seconds timeout = std::chrono::seconds(30));

// Waits until the screen below the player (the window's lower half but 20 rows) stays the same
// for a quarter second: the player has landed and the camera rests. Gives the last screenshot.
Screenshot wait_until_still(const XvfbSession& x);

// Starts the game in `folder` and waits until its loop runs, its frames reach the screen, the
// player has landed (the character stands idle) and the camera rests.
std::unique_ptr<Program> start_game(const XvfbSession& x, const std::filesystem::path& folder);

// Presses Escape and expects the game to end with code 0 within 30 seconds.
void quit_with_escape(Program& game);

// Keeps a picture of the screen beside the build's run folder ("e2e-<name>.ppm"), for looking
// at afterwards.
void keep_screenshot(const Screenshot& shot, const std::string& name);

}  // namespace duskmire::testing_support
