/*
 * Creates and owns a Vulkan render pass that clears one colour attachment, draws into it in a
 * single subpass and stores the result. The wrapper holds the device, so the handle can still be
 * destroyed when its last user lets go.
 */
#include "renderer_vulkan/gpu/render_pass.h"

#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

std::shared_ptr<RenderPass> RenderPass::single_color(std::shared_ptr<Device> device,
                                                     VkFormat format) {
    VkAttachmentDescription attachment{};
    attachment.format = format;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    // The stencil operations have no effect on a colour format.
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_STORE;
    // Equal initial and final layouts mean the pass changes no layout itself. Clearing does not
    // lift the requirement that the image already be in this layout when the pass begins.
    attachment.initialLayout = kAttachmentLayout;
    attachment.finalLayout = kAttachmentLayout;

    // The 0 is an index into pAttachments, and also the fragment shader's output location 0,
    // through its place in pColorAttachments.
    const VkAttachmentReference color{0, kAttachmentLayout};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &color;

    VkRenderPassCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 1;
    info.pAttachments = &attachment;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass handle = VK_NULL_HANDLE;
    check(vkCreateRenderPass(device->handle(), &info, nullptr, &handle),
          "Could not create the render pass");
    return std::make_shared<RenderPass>(std::move(device), handle, format);
}

RenderPass::RenderPass(std::shared_ptr<Device> device, VkRenderPass handle, VkFormat format)
    : device_(std::move(device)), handle_(handle), format_(format) {}

RenderPass::~RenderPass() { vkDestroyRenderPass(device_->handle(), handle_, nullptr); }

}  // namespace duskmire::gpu
