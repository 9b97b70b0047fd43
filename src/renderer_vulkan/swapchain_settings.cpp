/*
 * Chooses swapchain parameters from the capabilities a surface reports and converts window sizes
 * from pixels to tiles. The functions keep no state and call no Vulkan function, so a result
 * depends only on the arguments.
 */
#include "renderer_vulkan/swapchain_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace duskmire {

namespace {

uint32_t saturating_u32(float value) {
    // Written as a negated comparison because every comparison with NaN is false; converting NaN
    // or an out-of-range float to an integer is undefined.
    if (!(value > 0.0f)) return 0;  // also NaN
    // The limit is 2^32, which a float holds exactly, unlike 2^32 - 1.
    if (value >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

}  // namespace

uint32_t choose_min_image_count(const VkSurfaceCapabilitiesKHR& capabilities) {
    uint32_t count = std::max(2u, capabilities.minImageCount);
    // Applied last, so the surface's maximum wins over the preferred 2: a minimum and maximum of 1
    // give 1, while a minimum of 3 without a limit gives 3.
    if (capabilities.maxImageCount != 0) count = std::min(count, capabilities.maxImageCount);
    return count;
}

VkFormat choose_swapchain_format(std::span<const VkSurfaceFormatKHR> formats) {
    for (const VkSurfaceFormatKHR& format : formats) {
        if (format.format == VK_FORMAT_B8G8R8A8_SRGB) return VK_FORMAT_B8G8R8A8_SRGB;
    }
    return formats.empty() ? VK_FORMAT_UNDEFINED : formats.front().format;
}

VkCompositeAlphaFlagBitsKHR choose_composite_alpha(VkCompositeAlphaFlagsKHR supported) {
    for (const VkCompositeAlphaFlagBitsKHR mode :
         {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR,
          VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR}) {
        if ((supported & mode) != 0) return mode;
    }
    return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
}

VkExtent2D choose_image_extent(const VkSurfaceCapabilitiesKHR& capabilities) {
    constexpr uint32_t kUndecided = std::numeric_limits<uint32_t>::max();
    if (capabilities.currentExtent.width == kUndecided &&
        capabilities.currentExtent.height == kUndecided) {
        return capabilities.minImageExtent;
    }
    return capabilities.currentExtent;
}

bool extent_supported(const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D extent) {
    return extent.width >= capabilities.minImageExtent.width &&
           extent.height >= capabilities.minImageExtent.height &&
           extent.width <= capabilities.maxImageExtent.width &&
           extent.height <= capabilities.maxImageExtent.height;
}

TileCount window_size_in_tiles(uint32_t width_pixels, uint32_t height_pixels) {
    // The factor is exactly 1/32, so a tile is 32 pixels wide: 1920 × 1080 gives 60 × 34, the
    // height being 33.75 before rounding up.
    return {saturating_u32(std::ceil(static_cast<float>(width_pixels) * 0.03125f)),
            saturating_u32(std::ceil(static_cast<float>(height_pixels) * 0.03125f))};
}

}  // namespace duskmire
