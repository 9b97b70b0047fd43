#pragma once

#include <span>
#include <string>

#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire {

// Readable forms of the Vulkan values in the renderer's start-up log lines.

// "B8G8R8A8_SRGB"; formats without a name here read "Format(<number>)".
std::string format_name(VkFormat format);

// "SrgbNonLinear"; others "ColorSpace(<number>)".
std::string color_space_name(VkColorSpaceKHR color_space);

// SurfaceCapabilities { min_image_count: 3, max_image_count: None, current_extent:
// Some([800, 600]), ... } with every field of the capabilities.
std::string to_string(const VkSurfaceCapabilitiesKHR& capabilities);

// [(B8G8R8A8_SRGB, SrgbNonLinear), (B8G8R8A8_UNORM, SrgbNonLinear)]
std::string surface_formats_text(std::span<const VkSurfaceFormatKHR> formats);

}  // namespace duskmire
