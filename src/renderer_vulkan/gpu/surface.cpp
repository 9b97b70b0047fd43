/*
 * Owns a window surface and answers what a physical device can do with it. The queries pass
 * failures back to the caller instead of stopping the program, and the held instance outlives the
 * surface handle.
 */
#include "renderer_vulkan/gpu/surface.h"

namespace duskmire::gpu {

Surface::Surface(std::shared_ptr<Instance> instance, VkSurfaceKHR handle)
    : instance_(std::move(instance)), handle_(handle) {}

Surface::~Surface() { vkDestroySurfaceKHR(instance_->handle(), handle_, nullptr); }

bool Surface::supports_present(VkPhysicalDevice device, uint32_t family) const {
    VkBool32 supported = VK_FALSE;
    const VkResult result = vkGetPhysicalDeviceSurfaceSupportKHR(device, family, handle_, &supported);
    return result == VK_SUCCESS && supported == VK_TRUE;
}

Expected<VkSurfaceCapabilitiesKHR> Surface::capabilities(VkPhysicalDevice device) const {
    VkSurfaceCapabilitiesKHR capabilities{};
    const VkResult result =
        vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device, handle_, &capabilities);
    if (result != VK_SUCCESS) return result;
    return capabilities;
}

// Asks for the count first, then fills a list of that size.
Expected<std::vector<VkSurfaceFormatKHR>> Surface::formats(VkPhysicalDevice device) const {
    uint32_t count = 0;
    VkResult result = vkGetPhysicalDeviceSurfaceFormatsKHR(device, handle_, &count, nullptr);
    if (result != VK_SUCCESS) return result;
    std::vector<VkSurfaceFormatKHR> formats(count);
    result = vkGetPhysicalDeviceSurfaceFormatsKHR(device, handle_, &count, formats.data());
    // VK_INCOMPLETE means more formats exist now than were counted; the ones that fitted are still
    // valid and are kept.
    if (result != VK_SUCCESS && result != VK_INCOMPLETE) return result;
    // The second call rewrites the count with the number written, so 3 counted but 2 written
    // leaves 2 entries.
    formats.resize(count);
    return formats;
}

}  // namespace duskmire::gpu
