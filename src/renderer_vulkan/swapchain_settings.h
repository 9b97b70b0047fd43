#pragma once

#include <cstdint>
#include <span>

#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire {

// At least 2 images, and never fewer than the surface demands (software presentation often
// wants 3) nor more than it allows (a maximum of 0 means no limit).
uint32_t choose_min_image_count(const VkSurfaceCapabilitiesKHR& capabilities);

// B8G8R8A8_SRGB when any reported pair has that format (whatever its colour space), else the
// first pair's format; VK_FORMAT_UNDEFINED when nothing is reported.
VkFormat choose_swapchain_format(std::span<const VkSurfaceFormatKHR> formats);

// The first supported of opaque, pre-multiplied, post-multiplied and inherit.
VkCompositeAlphaFlagBitsKHR choose_composite_alpha(VkCompositeAlphaFlagsKHR supported);

// The surface's current extent, or its minimum extent when it reports none (both sides at the
// largest 32-bit value: the swapchain decides).
VkExtent2D choose_image_extent(const VkSurfaceCapabilitiesKHR& capabilities);

// Whether a swapchain of `extent` fits the surface's minimum and maximum image extents.
bool extent_supported(const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D extent);

// A window size in tiles, each side rounded up: ceil(pixels × 0.03125) in single precision,
// saturated to 32 bits.
struct TileCount {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const TileCount&, const TileCount&) = default;
};
TileCount window_size_in_tiles(uint32_t width_pixels, uint32_t height_pixels);

}  // namespace duskmire
