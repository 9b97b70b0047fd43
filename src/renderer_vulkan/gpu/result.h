#pragma once

#include <string>
#include <string_view>

#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// The name of a Vulkan result in words: "OutOfDate", "DeviceLost", "OutOfDeviceMemory".
std::string result_name(VkResult result);

// Stops the program when `result` is a failure, naming the step that failed:
// "<step>: <result name>". Successes (including VK_SUBOPTIMAL_KHR) pass.
void check(VkResult result, std::string_view step);

}  // namespace duskmire::gpu
