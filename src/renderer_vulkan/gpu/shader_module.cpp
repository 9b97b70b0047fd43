/*
 * Wraps SPIR-V words in a Vulkan shader module that holds its device until the module is
 * destroyed. Creation either yields a usable module or ends the program, so callers have no
 * failure to handle.
 */
#include "renderer_vulkan/gpu/shader_module.h"

#include "platform/fatal.h"

namespace duskmire::gpu {

std::shared_ptr<ShaderModule> ShaderModule::create(std::shared_ptr<Device> device,
                                                   std::span<const uint32_t> spirv) {
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan wants the size in bytes although the code is passed as 32-bit words: 5 words give 20.
    info.codeSize = spirv.size_bytes();
    info.pCode = spirv.data();
    VkShaderModule handle = VK_NULL_HANDLE;
    // An empty span is caught first, so the driver is never handed a zero code size.
    if (spirv.empty() || vkCreateShaderModule(device->handle(), &info, nullptr, &handle) != VK_SUCCESS) {
        fatal("failed to create shader module");
    }
    return std::make_shared<ShaderModule>(std::move(device), handle);
}

ShaderModule::ShaderModule(std::shared_ptr<Device> device, VkShaderModule handle)
    : device_(std::move(device)), handle_(handle) {}

ShaderModule::~ShaderModule() { vkDestroyShaderModule(device_->handle(), handle_, nullptr); }

}  // namespace duskmire::gpu
