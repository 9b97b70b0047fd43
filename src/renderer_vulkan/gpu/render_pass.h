#pragma once

#include <memory>

#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// A render pass with one colour attachment and one subpass drawing into it. The attachment
// enters and leaves the pass in the colour-attachment layout: the command recorder moves the
// image there before the pass and back to its resting layout after it.
class RenderPass {
public:
    static constexpr VkImageLayout kAttachmentLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;

    // The attachment is cleared on load and stored; fatal when the device refuses the pass.
    static std::shared_ptr<RenderPass> single_color(std::shared_ptr<Device> device, VkFormat format);

    RenderPass(std::shared_ptr<Device> device, VkRenderPass handle, VkFormat format);
    ~RenderPass();
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    VkRenderPass handle() const { return handle_; }
    VkFormat format() const { return format_; }
    const std::shared_ptr<Device>& device() const { return device_; }

private:
    std::shared_ptr<Device> device_;
    VkRenderPass handle_;
    VkFormat format_;
};

}  // namespace duskmire::gpu
