/*
 * Creates an image that can be drawn into and then sampled; its format is read from the render
 * pass, since Vulkan requires a framebuffer's attachments to match it.
 */
#include "renderer_vulkan/mask_target.h"

namespace duskmire {

MaskTarget create_mask_target(gpu::MemoryAllocator& allocator, uint32_t width, uint32_t height,
                              const std::shared_ptr<gpu::RenderPass>& render_pass,
                              VkImageUsageFlags extra_usage) {
    const gpu::ImageDesc desc{
        render_pass->format(),
        {width, height},
        VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | extra_usage};
    std::shared_ptr<gpu::Image> image = gpu::Image::create(allocator, desc);
    // The view gets a copy of the handle, as `image` itself is moved into the result afterwards.
    std::shared_ptr<gpu::Framebuffer> framebuffer =
        gpu::Framebuffer::create(render_pass, gpu::ImageView::create(image));
    return {std::move(image), std::move(framebuffer)};
}

}  // namespace duskmire
