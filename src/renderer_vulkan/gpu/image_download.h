#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/memory_allocator.h"

namespace duskmire::gpu {

// An image's texels on the host: 8-bit RGBA, rows from the top.
struct HostImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;

    // The texel at (x, y) as 0xAABBGGRR (red in the lowest byte).
    uint32_t texel(uint32_t x, uint32_t y) const;
};

// Records a copy of the whole of `image` (4 bytes per texel; the image needs the transfer
// source usage) into a new host-readable buffer, which it returns.
std::shared_ptr<Buffer> record_download(CommandBufferBuilder& builder, MemoryAllocator& allocator,
                                        std::shared_ptr<Image> image);

// The texels that `record_download` copied, once the submission has completed. Formats with
// blue first (B8G8R8A8) are swapped into RGBA order.
HostImage read_download(const Buffer& buffer, VkFormat format, VkExtent2D extent);

}  // namespace duskmire::gpu
