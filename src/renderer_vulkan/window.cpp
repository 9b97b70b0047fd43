/*
 * Wraps one SDL window and what Vulkan needs from it. A failed creation or Vulkan query ends in
 * sdl_fatal, which does not return, so callers have no error result to check.
 */
#include "renderer_vulkan/window.h"

#include <algorithm>

#include <SDL2/SDL_vulkan.h>

#include "platform/fatal.h"

namespace duskmire {

namespace {

[[noreturn]] void sdl_fatal(const char* step) { fatal(std::string(step) + ": " + SDL_GetError()); }

}  // namespace

Window::Window(std::shared_ptr<VideoSubsystem> video, const std::string& title, int width,
               int height, uint32_t flags)
    : video_(std::move(video)) {
    handle_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               width, height, flags);
    if (handle_ == nullptr) sdl_fatal("Could not create the window");
}

// The body runs before the members are destroyed, so the window goes first and its share of the
// video subsystem after it.
Window::~Window() { SDL_DestroyWindow(handle_); }

WindowSize Window::size() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(handle_, &width, &height);
    // Clamping comes before the cast, which would turn -1 into 4294967295.
    return {static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0))};
}

bool Window::is_minimised_or_hidden() const {
    return (SDL_GetWindowFlags(handle_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

std::vector<std::string> Window::vulkan_instance_extensions() const {
    unsigned int count = 0;
    if (SDL_Vulkan_GetInstanceExtensions(handle_, &count, nullptr) != SDL_TRUE) {
        sdl_fatal("Could not get the Vulkan instance extensions");
    }
    // The first call only yielded the count; the next fills that many pointers, and the return
    // copies the names into strings.
    std::vector<const char*> names(count);
    if (SDL_Vulkan_GetInstanceExtensions(handle_, &count, names.data()) != SDL_TRUE) {
        sdl_fatal("Could not get the Vulkan instance extensions");
    }
    return {names.begin(), names.begin() + count};
}

// The instance needs the extensions from vulkan_instance_extensions enabled. The caller has to
// destroy the surface.
VkSurfaceKHR Window::create_vulkan_surface(VkInstance instance) const {
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    if (SDL_Vulkan_CreateSurface(handle_, instance, &surface) != SDL_TRUE) {
        sdl_fatal("Could not create the window surface");
    }
    return surface;
}

}  // namespace duskmire
