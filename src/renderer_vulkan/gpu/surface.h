#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "renderer_vulkan/gpu/expected.h"
#include "renderer_vulkan/gpu/instance.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// A window surface, made by the windowing library for the instance and owned from then on.
class Surface {
public:
    Surface(std::shared_ptr<Instance> instance, VkSurfaceKHR handle);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    VkSurfaceKHR handle() const { return handle_; }

    // Whether `family` of `device` can present to the surface; a failed query counts as no.
    bool supports_present(VkPhysicalDevice device, uint32_t family) const;
    Expected<VkSurfaceCapabilitiesKHR> capabilities(VkPhysicalDevice device) const;
    Expected<std::vector<VkSurfaceFormatKHR>> formats(VkPhysicalDevice device) const;

private:
    std::shared_ptr<Instance> instance_;
    VkSurfaceKHR handle_;
};

}  // namespace duskmire::gpu
