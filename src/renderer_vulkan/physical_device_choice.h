#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "renderer_vulkan/gpu/instance.h"
#include "renderer_vulkan/gpu/surface.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire {

// What the choice looks at on one physical device.
struct DeviceCandidate {
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    bool supports_swapchain = false;
    struct Family {
        bool graphics = false;
        bool presents = false;
    };
    std::vector<Family> families;  // in family-index order
};

// Discrete 0, integrated 1, virtual 2, CPU 3, anything else 4: lower is preferred.
uint32_t device_type_rank(VkPhysicalDeviceType type);

// "DiscreteGpu", "IntegratedGpu", "VirtualGpu", "Cpu" or "Other".
std::string device_type_name(VkPhysicalDeviceType type);

// The candidate to use and its queue family: among the devices with the swapchain extension
// and a family that both draws and presents (the first such family), the lowest-ranked type,
// the first enumerated among equals. None when no device qualifies.
std::optional<std::pair<size_t, uint32_t>> pick_physical_device(
    std::span<const DeviceCandidate> candidates);

// The physical device of `instance` to render to `surface` with, and its queue family.
// Fatal "No suitable physical device found" when none qualifies; when the devices cannot be
// listed or there are none, the message begins with `NO_VULKAN_DEVICE`.
std::pair<VkPhysicalDevice, uint32_t> choose_physical_device(const gpu::Instance& instance,
                                                             const gpu::Surface& surface);

}  // namespace duskmire
