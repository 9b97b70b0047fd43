#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// A SPIR-V module; every stage's entry point is "main".
class ShaderModule {
public:
    static constexpr const char* kEntryPoint = "main";

    // Fatal "failed to create shader module" when the device refuses the code.
    static std::shared_ptr<ShaderModule> create(std::shared_ptr<Device> device,
                                                std::span<const uint32_t> spirv);

    ShaderModule(std::shared_ptr<Device> device, VkShaderModule handle);
    ~ShaderModule();
    ShaderModule(const ShaderModule&) = delete;
    ShaderModule& operator=(const ShaderModule&) = delete;

    VkShaderModule handle() const { return handle_; }

private:
    std::shared_ptr<Device> device_;
    VkShaderModule handle_;
};

}  // namespace duskmire::gpu
