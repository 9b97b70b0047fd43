#pragma once

#include <memory>
#include <string>
#include <vector>

#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/instance.h"
#include "renderer_vulkan/gpu/surface.h"
#include "renderer_vulkan/gpu/swapchain.h"
#include "renderer_vulkan/gpu/vulkan.h"
#include "renderer_vulkan/sdl_context.h"
#include "renderer_vulkan/window.h"

namespace duskmire {

// The game's window, 800 x 600 until shown: full-screen on the desktop (so it takes the
// screen's size), grabbing input, drawn with Vulkan, resizable. Its display connection takes
// a whole frame in one write (display_socket.h).
std::shared_ptr<Window> create_game_window(const std::shared_ptr<VideoSubsystem>& video,
                                           const std::string& title);

// The logical device the renderer draws with: one queue of `queue_family`, the swapchain
// extension and the geometry stage. A failure is fatal.
std::shared_ptr<gpu::Device> create_device(const std::shared_ptr<gpu::Instance>& instance,
                                           VkPhysicalDevice physical_device,
                                           uint32_t queue_family);

// The renderer's swapchain on `surface`: FIFO, the settings chosen from the surface's
// capabilities and formats (swapchain_settings.h), colour-attachment images plus
// `extra_usage`. A failure is fatal.
std::shared_ptr<gpu::Swapchain> create_swapchain(const std::shared_ptr<gpu::Device>& device,
                                                 const std::shared_ptr<gpu::Surface>& surface,
                                                 const VkSurfaceCapabilitiesKHR& capabilities,
                                                 const std::vector<VkSurfaceFormatKHR>& formats,
                                                 VkImageUsageFlags extra_usage = 0);

}  // namespace duskmire
