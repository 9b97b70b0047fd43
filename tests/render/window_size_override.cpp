#include "render/window_size_override.h"

#include <dlfcn.h>

#include <SDL2/SDL.h>

namespace duskmire::render_test {
namespace {

std::optional<WindowSizeOverride>& active_override() {
    static std::optional<WindowSizeOverride> size;
    return size;
}

}  // namespace

void set_window_size_override(std::optional<WindowSizeOverride> size) { active_override() = size; }

}  // namespace duskmire::render_test

// Shadows SDL's own definition for the code linked into the test program; SDL's internal calls
// keep using the real one.
extern "C" void SDL_GetWindowSize(SDL_Window* window, int* width, int* height) {
    using Real = void (*)(SDL_Window*, int*, int*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_GetWindowSize"));
    real(window, width, height);
    if (const auto& size = duskmire::render_test::active_override()) {
        if (width != nullptr) *width = size->width;
        if (height != nullptr) *height = size->height;
    }
}
