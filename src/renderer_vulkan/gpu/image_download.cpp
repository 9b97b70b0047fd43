/*
 * Brings an image's texels back to the host in two steps around a submission. The copy is first
 * recorded into a command buffer, with a new buffer as its target; once that work has completed,
 * the bytes are read out and put into RGBA order.
 */
#include "renderer_vulkan/gpu/image_download.h"

#include <algorithm>
#include <cstring>

#include "platform/fatal.h"

namespace duskmire::gpu {

namespace {

bool is_blue_first(VkFormat format) {
    return format == VK_FORMAT_B8G8R8A8_SRGB || format == VK_FORMAT_B8G8R8A8_UNORM;
}

}  // namespace

uint32_t HostImage::texel(uint32_t x, uint32_t y) const {
    // The cast comes first so that the product is formed in size_t. With a width of 4, texel (1,
    // 2) starts at (2 * 4 + 1) * 4 = 36.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return static_cast<uint32_t>(rgba[i]) | static_cast<uint32_t>(rgba[i + 1]) << 8 |
           static_cast<uint32_t>(rgba[i + 2]) << 16 | static_cast<uint32_t>(rgba[i + 3]) << 24;
}

std::shared_ptr<Buffer> record_download(CommandBufferBuilder& builder, MemoryAllocator& allocator,
                                        std::shared_ptr<Image> image) {
    const VkExtent2D extent = image->extent();
    const VkDeviceSize size = VkDeviceSize{extent.width} * extent.height * 4;
    std::shared_ptr<Buffer> buffer =
        Buffer::create(allocator, size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, MemoryUsage::Download);
    builder.copy_image_to_buffer(std::move(image), buffer);
    return buffer;
}

HostImage read_download(const Buffer& buffer, VkFormat format, VkExtent2D extent) {
    HostImage image{extent.width, extent.height, {}};
    const size_t size = static_cast<size_t>(extent.width) * extent.height * 4;
    const std::span<std::byte> bytes = buffer.bytes();
    if (bytes.size() < size) fatal("Download buffer too small for the image");
    image.rgba.resize(size);
    std::memcpy(image.rgba.data(), bytes.data(), size);
    if (is_blue_first(format)) {
        // Only bytes 0 and 2 of each texel trade places: 10, 20, 30, 255 becomes 30, 20, 10, 255.
        for (size_t i = 0; i < size; i += 4) std::swap(image.rgba[i], image.rgba[i + 2]);
    }
    return image;
}

}  // namespace duskmire::gpu
