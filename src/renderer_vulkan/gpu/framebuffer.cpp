/*
 * Wraps one image view as the sole attachment of a framebuffer and ties the lifetimes together.
 * The finished object shares ownership of the render pass and the view, so neither can go while
 * the framebuffer exists.
 */
#include "renderer_vulkan/gpu/framebuffer.h"

#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

std::shared_ptr<Framebuffer> Framebuffer::create(std::shared_ptr<RenderPass> render_pass,
                                                 std::shared_ptr<ImageView> attachment) {
    // A named local is needed because the create info points at it until the call returns.
    const VkImageView view = attachment->handle();
    const VkExtent2D extent = attachment->image()->extent();
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = render_pass->handle();
    info.attachmentCount = 1;
    info.pAttachments = &view;
    info.width = extent.width;
    info.height = extent.height;
    info.layers = 1;
    VkFramebuffer handle = VK_NULL_HANDLE;
    check(vkCreateFramebuffer(render_pass->device()->handle(), &info, nullptr, &handle),
          "Could not create a framebuffer");
    return std::make_shared<Framebuffer>(std::move(render_pass), std::move(attachment), handle);
}

Framebuffer::Framebuffer(std::shared_ptr<RenderPass> render_pass,
                         std::shared_ptr<ImageView> attachment, VkFramebuffer handle)
    : render_pass_(std::move(render_pass)), attachment_(std::move(attachment)), handle_(handle) {}

Framebuffer::~Framebuffer() {
    // Members are released after this body, so the device is still reachable through the render
    // pass.
    vkDestroyFramebuffer(render_pass_->device()->handle(), handle_, nullptr);
}

}  // namespace duskmire::gpu
