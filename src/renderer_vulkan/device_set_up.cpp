/*
 * Creates the game window, the logical device and the swapchain, the objects the renderer is set
 * up from. Each function fills in fixed choices, adds what the caller passes or the surface
 * reports, and returns a shared handle. A refused device or swapchain ends in fatal, so no error
 * value reaches the caller.
 */
#include "renderer_vulkan/device_set_up.h"

#include <SDL2/SDL.h>

#include "platform/fatal.h"
#include "renderer_vulkan/display_socket.h"
#include "renderer_vulkan/swapchain_settings.h"

namespace duskmire {

std::shared_ptr<Window> create_game_window(const std::shared_ptr<VideoSubsystem>& video,
                                           const std::string& title) {
    constexpr int kWidth = 800;
    constexpr int kHeight = 600;
    constexpr uint32_t kFlags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_INPUT_GRABBED |
                                SDL_WINDOW_VULKAN | SDL_WINDOW_RESIZABLE;
    auto window = std::make_shared<Window>(video, title, kWidth, kHeight, kFlags);
    // The window has to exist by now: its size goes into the frame size and its display connection
    // is the one widened. The size granted is ignored, since a smaller buffer only slows
    // presenting.
    widen_display_send_buffer(*window, largest_frame_bytes(*video, *window));
    return window;
}

std::shared_ptr<gpu::Device> create_device(const std::shared_ptr<gpu::Instance>& instance,
                                           VkPhysicalDevice physical_device,
                                           uint32_t queue_family) {
    gpu::DeviceDesc desc;
    desc.physical_device = physical_device;
    desc.queue_family = queue_family;
    desc.queue_priority = 0.5f;
    desc.extensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    // Device creation fails if the physical device lacks this feature, so the choice of device has
    // to take it into account.
    desc.features.geometryShader = VK_TRUE;
    gpu::Expected<std::shared_ptr<gpu::Device>> device = gpu::Device::create(instance, desc);
    if (!device) fatal("failed to create device");
    return *device;
}

std::shared_ptr<gpu::Swapchain> create_swapchain(const std::shared_ptr<gpu::Device>& device,
                                                 const std::shared_ptr<gpu::Surface>& surface,
                                                 const VkSurfaceCapabilitiesKHR& capabilities,
                                                 const std::vector<VkSurfaceFormatKHR>& formats,
                                                 VkImageUsageFlags extra_usage) {
    gpu::SwapchainDesc desc;
    desc.min_image_count = choose_min_image_count(capabilities);
    desc.format = choose_swapchain_format(formats);
    desc.color_space = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    desc.extent = choose_image_extent(capabilities);
    // Surfaces must support colour attachments; any bit in extra_usage has to be among the
    // surface's supportedUsageFlags.
    desc.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | extra_usage;
    desc.pre_transform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    desc.composite_alpha = choose_composite_alpha(capabilities.supportedCompositeAlpha);
    // FIFO is the one present mode Vulkan requires of every surface, so no list of modes is
    // queried.
    desc.present_mode = VK_PRESENT_MODE_FIFO_KHR;
    desc.clipped = true;
    gpu::Expected<std::shared_ptr<gpu::Swapchain>> swapchain =
        gpu::Swapchain::create(device, surface, desc);
    if (!swapchain) fatal("Could not create swapchain");
    return *swapchain;
}

}  // namespace duskmire
