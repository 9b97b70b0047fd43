#pragma once

#include <memory>

#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// Level of detail 0 only, no bias, no anisotropy, no comparison, transparent black border,
// normalised coordinates; the filter and addressing vary.
struct SamplerDesc {
    VkFilter filter = VK_FILTER_NEAREST;  // magnification and minification
    VkSamplerMipmapMode mipmap_mode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    VkSamplerAddressMode address_mode = VK_SAMPLER_ADDRESS_MODE_REPEAT;  // u, v and w
};

class Sampler {
public:
    // Fatal when the device refuses it.
    static std::shared_ptr<Sampler> create(std::shared_ptr<Device> device, const SamplerDesc& desc);

    Sampler(std::shared_ptr<Device> device, VkSampler handle);
    ~Sampler();
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    VkSampler handle() const { return handle_; }

private:
    std::shared_ptr<Device> device_;
    VkSampler handle_;
};

}  // namespace duskmire::gpu
