#pragma once

#include <optional>

namespace duskmire::render_test {

// X11 never reports a zero-sized window, so the tests of a minimised window shadow
// SDL_GetWindowSize: while an override is set, it reports that size instead of the real one.
struct WindowSizeOverride {
    int width = 0;
    int height = 0;
};

void set_window_size_override(std::optional<WindowSizeOverride> size);

}  // namespace duskmire::render_test
