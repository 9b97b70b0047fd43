#pragma once

#include <string_view>

namespace duskmire {

// The first words of the fatal messages of a start that cannot succeed on this machine: what
// the user must fix, before the details of the failed step.
inline constexpr std::string_view NO_DISPLAY =
    "Duskmire needs a graphical display, and none was found. ";
inline constexpr std::string_view NO_VULKAN_DRIVER =
    "No Vulkan driver was found: install the one for your graphics card. ";
inline constexpr std::string_view NO_VULKAN_DEVICE =
    "No Vulkan device was found: Duskmire needs a graphics card (or a software renderer) with "
    "Vulkan. ";

}  // namespace duskmire
