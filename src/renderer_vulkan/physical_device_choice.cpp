/*
 * Selects the device and the single queue family used for both drawing and presenting. The Vulkan
 * queries are gathered into plain DeviceCandidate records first, and the choice then works on
 * those records alone, so it can run without a device. Candidates keep the enumeration order
 * throughout, because the result is an index into it.
 */
#include "renderer_vulkan/physical_device_choice.h"

#include <cstring>

#include "platform/fatal.h"
#include "renderer_vulkan/gpu/result.h"
#include "renderer_vulkan/start_up_faults.h"

namespace duskmire {

namespace {

// Follows the two-call pattern: ask for the count, then fill an array of that size. A failed query
// counts as no support, so the device is passed over instead of ending the program.
bool supports_swapchain(VkPhysicalDevice device) {
    uint32_t count = 0;
    if (vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr) != VK_SUCCESS) {
        return false;
    }
    std::vector<VkExtensionProperties> extensions(count);
    // VK_INCOMPLETE also lands here, should the list have grown since the count was taken.
    if (vkEnumerateDeviceExtensionProperties(device, nullptr, &count, extensions.data()) !=
        VK_SUCCESS) {
        return false;
    }
    for (const VkExtensionProperties& extension : extensions) {
        if (std::strcmp(extension.extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME) == 0) return true;
    }
    return false;
}

DeviceCandidate describe(VkPhysicalDevice device, const gpu::Surface& surface) {
    DeviceCandidate candidate;
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(device, &properties);
    candidate.type = properties.deviceType;
    candidate.supports_swapchain = supports_swapchain(device);

    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    for (uint32_t i = 0; i < count; ++i) {
        const bool graphics = (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0;
        // Presenting is queried only for graphics families, so `presents` stays false for a family
        // that cannot draw. Each family is pushed, suitable or not, to keep positions equal to
        // Vulkan's family indices.
        candidate.families.push_back({graphics, graphics && surface.supports_present(device, i)});
    }
    return candidate;
}

}  // namespace

// Ranks are only compared with each other; types not listed share the last place.
uint32_t device_type_rank(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
        case VK_PHYSICAL_DEVICE_TYPE_CPU: return 3;
        default: return 4;
    }
}

std::string device_type_name(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return "DiscreteGpu";
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return "IntegratedGpu";
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return "VirtualGpu";
        case VK_PHYSICAL_DEVICE_TYPE_CPU: return "Cpu";
        default: return "Other";
    }
}

std::optional<std::pair<size_t, uint32_t>> pick_physical_device(
    std::span<const DeviceCandidate> candidates) {
    std::optional<std::pair<size_t, uint32_t>> best;
    // Meaningful only once `best` is set.
    uint32_t best_rank = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const DeviceCandidate& candidate = candidates[i];
        if (!candidate.supports_swapchain) continue;
        std::optional<uint32_t> family;
        for (uint32_t f = 0; f < candidate.families.size(); ++f) {
            // One family must do both; a device that draws with one family and presents with
            // another does not qualify.
            if (candidate.families[f].graphics && candidate.families[f].presents) {
                family = f;
                break;
            }
        }
        if (!family) continue;
        const uint32_t rank = device_type_rank(candidate.type);
        // The strict comparison keeps the earlier device on a tie: integrated, discrete, discrete
        // rank 1, 0, 0, and index 1 wins.
        if (!best || rank < best_rank) {
            best = {i, *family};
            best_rank = rank;
        }
    }
    return best;
}

std::pair<VkPhysicalDevice, uint32_t> choose_physical_device(const gpu::Instance& instance,
                                                             const gpu::Surface& surface) {
    gpu::Expected<std::vector<VkPhysicalDevice>> listed = instance.physical_devices();
    if (!listed) {
        fatal(std::string(NO_VULKAN_DEVICE) + "Could not enumerate the physical devices: " +
              gpu::result_name(listed.error()));
    }
    const std::vector<VkPhysicalDevice>& devices = *listed;
    if (devices.empty()) fatal(std::string(NO_VULKAN_DEVICE) + "No suitable physical device found");
    std::vector<DeviceCandidate> candidates;
    // One candidate per device in the same order, which lets the chosen index address `devices`
    // below.
    for (VkPhysicalDevice device : devices) candidates.push_back(describe(device, surface));
    const auto chosen = pick_physical_device(candidates);
    if (!chosen) fatal("No suitable physical device found");
    return {devices[chosen->first], chosen->second};
}

}  // namespace duskmire
