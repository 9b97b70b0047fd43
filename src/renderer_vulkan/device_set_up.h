#pragma once

#include <memory>
#include <vector>

#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/instance.h"
#include "renderer_vulkan/gpu/surface.h"
#include "renderer_vulkan/gpu/swapchain.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire {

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
