/*
 * Wraps SDL, its event and video subsystems and the Vulkan loader in handles that start a part in
 * the constructor and stop it in the destructor. A dependent handle holds a shared pointer to the
 * one it needs; the destructor body runs before that member is released, so the loader is unloaded
 * before video quits, and a subsystem quits before SDL_Quit. A failed start ends in a fatal
 * message carrying SDL's own error text, while the event and display mode queries return nothing
 * instead.
 */
#include "renderer_vulkan/sdl_context.h"

#include <cstring>
#include <string>
#include <string_view>

#include <SDL2/SDL_vulkan.h>

#include "platform/fatal.h"
#include "renderer_vulkan/start_up_faults.h"

namespace duskmire {

namespace {

[[noreturn]] void sdl_fatal(const char* step, std::string_view cause = {}) {
    fatal(std::string(cause) + step + ": " + SDL_GetError());
}

// Without a reachable display SDL starts a video driver that has no screen.
bool has_display() {
    // SDL returns null while no video driver is initialised, so the null test must come before the
    // string comparisons.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
           std::strcmp(driver, "dummy") != 0;
}

}  // namespace

std::shared_ptr<SdlContext> SdlContext::init() {
    if (SDL_Init(0) != 0) sdl_fatal("Could not start SDL");
    // Made only after SDL_Init has succeeded, so the destructor's SDL_Quit has a matching start.
    return std::make_shared<SdlContext>();
}

SdlContext::~SdlContext() { SDL_Quit(); }

EventPump::EventPump(std::shared_ptr<SdlContext> sdl) : sdl_(std::move(sdl)) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) sdl_fatal("Could not start the event pump");
}

EventPump::~EventPump() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

std::optional<SDL_Event> EventPump::poll_event() {
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) return std::nullopt;
    return event;
}

VideoSubsystem::VideoSubsystem(std::shared_ptr<SdlContext> sdl) : sdl_(std::move(sdl)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        sdl_fatal("Could not start the video subsystem", NO_DISPLAY);
    }
}

VideoSubsystem::~VideoSubsystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

std::optional<SDL_DisplayMode> VideoSubsystem::desktop_display_mode(int display) const {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return std::nullopt;
    return mode;
}

VulkanLibrary::VulkanLibrary(std::shared_ptr<VideoSubsystem> video) : video_(std::move(video)) {
    if (SDL_Vulkan_LoadLibrary(nullptr) != 0) {
        // Video has already started here, so a missing display shows up only as a driver without a
        // screen.
        sdl_fatal("Could not load the Vulkan library", has_display() ? NO_VULKAN_DRIVER : NO_DISPLAY);
    }
}

VulkanLibrary::~VulkanLibrary() { SDL_Vulkan_UnloadLibrary(); }

void* VulkanLibrary::get_instance_proc_addr() const {
    return SDL_Vulkan_GetVkGetInstanceProcAddr();
}

}  // namespace duskmire
