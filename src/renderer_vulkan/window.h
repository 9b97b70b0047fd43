#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "renderer_vulkan/gpu/vulkan.h"
#include "renderer_vulkan/sdl_context.h"

namespace duskmire {

struct WindowSize {
    uint32_t width = 0;
    uint32_t height = 0;

    bool is_empty() const { return width == 0 || height == 0; }
};

// An SDL window; it keeps the video subsystem running while it exists.
class Window {
public:
    // Fatal when SDL cannot make the window.
    Window(std::shared_ptr<VideoSubsystem> video, const std::string& title, int width, int height,
           uint32_t flags);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return handle_; }

    // The size in pixels (SDL_GetWindowSize). Some platforms report 0 on an axis while the
    // window is minimised; X11 keeps reporting the usual size.
    WindowSize size() const;

    // Whether the window is minimised or hidden, whatever size it reports.
    bool is_minimised_or_hidden() const;

    // The instance extensions that a Vulkan surface for this window needs. Fatal on failure.
    std::vector<std::string> vulkan_instance_extensions() const;
    // A surface for the window on `instance`. Fatal on failure.
    VkSurfaceKHR create_vulkan_surface(VkInstance instance) const;

private:
    std::shared_ptr<VideoSubsystem> video_;
    SDL_Window* handle_ = nullptr;
};

}  // namespace duskmire
