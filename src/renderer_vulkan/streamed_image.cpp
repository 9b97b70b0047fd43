/*
 * Builds a staging buffer and an image of the same size, records the copy between them once and
 * resubmits that command for each upload. Creation has a fixed order: the command needs both
 * resources, and the first upload needs the command and the black texels.
 */
#include "renderer_vulkan/streamed_image.h"

#include <algorithm>

namespace duskmire {

std::shared_ptr<gpu::CommandBuffer> build_upload_command(
    gpu::CommandBufferAllocator& command_buffer_allocator, std::shared_ptr<gpu::Buffer> staging,
    std::shared_ptr<gpu::Image> image, uint32_t queue_family) {
    // MultipleSubmit is required because every upload submits this same command buffer again.
    gpu::CommandBufferBuilder builder(command_buffer_allocator, queue_family,
                                      gpu::CommandBufferUsage::MultipleSubmit);
    builder.copy_buffer_to_image(std::move(staging), std::move(image));
    return builder.build();
}

StreamedImage StreamedImage::create(gpu::MemoryAllocator& memory_allocator,
                                    gpu::CommandBufferAllocator& command_buffer_allocator,
                                    gpu::Queue& queue, uint32_t width, uint32_t height,
                                    std::string_view step) {
    StreamedImage streamed;
    // Widening the width first makes the whole product 64-bit, so a large size cannot wrap: 1920 ×
    // 1080 texels need 8,294,400 bytes.
    streamed.staging = gpu::Buffer::create(memory_allocator,
                                           VkDeviceSize{width} * height * sizeof(uint32_t),
                                           VK_BUFFER_USAGE_TRANSFER_SRC_BIT, gpu::MemoryUsage::Upload);
    // Must come before the first upload, which copies whatever the staging buffer holds.
    std::ranges::fill(streamed.texels(), OPAQUE_BLACK_TEXEL);
    streamed.image = gpu::Image::create(
        memory_allocator, {VK_FORMAT_R8G8B8A8_SRGB,
                           {width, height},
                           VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT});
    streamed.upload_command = build_upload_command(command_buffer_allocator, streamed.staging,
                                                   streamed.image, queue.family_index());
    streamed.upload(queue, step);
    return streamed;
}

void StreamedImage::upload(gpu::Queue& queue, std::string_view step) const {
    gpu::submit_and_wait(queue, upload_command, step);
}

}  // namespace duskmire
