#pragma once

#include <memory>
#include <optional>

#include <SDL2/SDL.h>

namespace duskmire {

// SDL itself: SDL_Init with no subsystems, SDL_Quit once the last handle (event pump, video
// subsystem, window) that holds it is released.
class SdlContext {
public:
    // Fatal when SDL cannot start.
    static std::shared_ptr<SdlContext> init();

    SdlContext() = default;
    ~SdlContext();
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;
};

// The events subsystem and the process's one queue of window and input events.
class EventPump {
public:
    // Fatal when the events subsystem cannot start.
    explicit EventPump(std::shared_ptr<SdlContext> sdl);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // The next pending event, if any.
    std::optional<SDL_Event> poll_event();

private:
    std::shared_ptr<SdlContext> sdl_;
};

// The video subsystem: windows, display modes and the Vulkan loader.
class VideoSubsystem {
public:
    // Fatal when the video subsystem cannot start (the message begins with `NO_DISPLAY`).
    explicit VideoSubsystem(std::shared_ptr<SdlContext> sdl);
    ~VideoSubsystem();
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;

    // The desktop display mode of display `display`; none when SDL cannot tell.
    std::optional<SDL_DisplayMode> desktop_display_mode(int display) const;

private:
    std::shared_ptr<SdlContext> sdl_;
};

// The Vulkan loader, opened by SDL by its platform name (SDL_Vulkan_LoadLibrary) and kept open
// while this handle lives. Vulkan objects must not outlive it: the instance holds it.
class VulkanLibrary {
public:
    // Fatal when the loader cannot be opened; the message begins with `NO_DISPLAY` when SDL
    // found no display, else with `NO_VULKAN_DRIVER`.
    explicit VulkanLibrary(std::shared_ptr<VideoSubsystem> video);
    ~VulkanLibrary();
    VulkanLibrary(const VulkanLibrary&) = delete;
    VulkanLibrary& operator=(const VulkanLibrary&) = delete;

    // The loader's vkGetInstanceProcAddr, as a plain function pointer.
    void* get_instance_proc_addr() const;

private:
    std::shared_ptr<VideoSubsystem> video_;
};

}  // namespace duskmire
