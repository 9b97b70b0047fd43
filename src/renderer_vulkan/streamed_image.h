// An image that the host rewrites every drawn frame: a host-visible staging buffer of 32-bit
// texels (bytes red, green, blue, alpha in memory order), the sampled sRGB image of the same
// size, and the command that copies the one into the other, recorded once and submitted again
// for every upload. Owned by one layer, remade on every resize; main thread only. Every upload
// is waited for, so the host writes the texels only while no copy may be reading them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/queue.h"

namespace duskmire {

// Black with alpha 255, as a little-endian texel.
inline constexpr uint32_t OPAQUE_BLACK_TEXEL = 0xff000000u;

struct StreamedImage {
    std::shared_ptr<gpu::Buffer> staging;
    std::shared_ptr<gpu::Image> image;  // R8G8B8A8_SRGB, one level, transfer destination, sampled
    std::shared_ptr<gpu::CommandBuffer> upload_command;

    // `width` × `height` texels, every one opaque black in the staging buffer and, after an
    // upload that is waited for, in the image: a new image is never undefined. Failures are
    // fatal, naming `step`.
    static StreamedImage create(gpu::MemoryAllocator& memory_allocator,
                                gpu::CommandBufferAllocator& command_buffer_allocator,
                                gpu::Queue& queue, uint32_t width, uint32_t height,
                                std::string_view step);

    // The staging texels, row-major, for the host to write between uploads.
    std::span<uint32_t> texels() const { return staging->elements<uint32_t>(); }

    // Copies the staging texels into the image and waits until the copy is done.
    void upload(gpu::Queue& queue, std::string_view step) const;
};

// A command buffer, submittable again and again, that copies `staging` into the whole of
// `image` (one region, rows tightly packed).
std::shared_ptr<gpu::CommandBuffer> build_upload_command(
    gpu::CommandBufferAllocator& command_buffer_allocator, std::shared_ptr<gpu::Buffer> staging,
    std::shared_ptr<gpu::Image> image, uint32_t queue_family);

}  // namespace duskmire
