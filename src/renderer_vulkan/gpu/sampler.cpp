/*
 * Builds a Vulkan sampler from a few varying settings and ties its lifetime to a shared object
 * that also keeps the device alive.
 */
#include "renderer_vulkan/gpu/sampler.h"

#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

std::shared_ptr<Sampler> Sampler::create(std::shared_ptr<Device> device, const SamplerDesc& desc) {
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = desc.filter;
    info.minFilter = desc.filter;
    info.mipmapMode = desc.mipmap_mode;
    info.addressModeU = desc.address_mode;
    info.addressModeV = desc.address_mode;
    info.addressModeW = desc.address_mode;
    info.mipLodBias = 0.0f;
    info.anisotropyEnable = VK_FALSE;
    info.maxAnisotropy = 1.0f;
    info.compareEnable = VK_FALSE;
    info.compareOp = VK_COMPARE_OP_NEVER;
    info.minLod = 0.0f;
    // With both limits at 0 the level of detail is clamped to 0, so a texture's smaller mip levels
    // are never read, whatever the mipmap mode.
    info.maxLod = 0.0f;
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    info.unnormalizedCoordinates = VK_FALSE;
    VkSampler handle = VK_NULL_HANDLE;
    check(vkCreateSampler(device->handle(), &info, nullptr, &handle), "Could not create a sampler");
    // The device is moved only here, after its last use above.
    return std::make_shared<Sampler>(std::move(device), handle);
}

Sampler::Sampler(std::shared_ptr<Device> device, VkSampler handle)
    : device_(std::move(device)), handle_(handle) {}

// The body runs before the members are released, so the device still exists for this call.
Sampler::~Sampler() { vkDestroySampler(device_->handle(), handle_, nullptr); }

}  // namespace duskmire::gpu
