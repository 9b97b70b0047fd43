#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/memory_allocator.h"

namespace duskmire {

// A decoded picture: 8-bit RGBA, 4 bytes per pixel, rows from the top.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// The sizes a picture must keep to: no side longer than the device's largest 2D image, and at
// least one column per frame of a strip.
struct PictureLimits {
    uint32_t max_side = UINT32_MAX;
    uint32_t min_width = 1;
};

// The limits of pictures for `device`, for a strip of `frames` frames.
PictureLimits picture_limits(const gpu::Device& device, uint32_t frames = 1);

// Reads and decodes the PNG file at `path` (relative to the working directory). Other colour
// types and bit depths are converted to 8-bit RGBA. The header's size is checked against
// `limits` before any pixel memory is taken. Every failure is fatal: "Could not load texture
// file " + path + ": " + the reason (the system's reason for a file that cannot be read, the
// decoder's for one that is no PNG, the sizes for one too large or too narrow).
Picture read_picture(const std::string& path, const PictureLimits& limits = {});

// The one way a picture file becomes a sampled image: reads `path` (within the limits of the
// allocator's device; `read_picture` gives the messages), puts its pixels into a
// host-visible buffer and records on `builder` the copy into a new R8G8B8A8_SRGB image with
// one mip level and one layer. Returns the image's default view. The copy runs when the
// caller submits the command buffer; submit it and wait before drawing with the view.
std::shared_ptr<gpu::ImageView> load_texture(gpu::CommandBufferBuilder& builder,
                                             gpu::MemoryAllocator& allocator,
                                             const std::string& path);

// The same for pixels already in memory (8-bit RGBA, rows from the top).
std::shared_ptr<gpu::ImageView> upload_texture(gpu::CommandBufferBuilder& builder,
                                               gpu::MemoryAllocator& allocator,
                                               const Picture& picture);

// The same for `width` × `height` texels of 4 bytes in `format`, rows from the top.
std::shared_ptr<gpu::ImageView> upload_pixels(gpu::CommandBufferBuilder& builder,
                                              gpu::MemoryAllocator& allocator, VkFormat format,
                                              uint32_t width, uint32_t height,
                                              std::span<const uint8_t> pixels);

}  // namespace duskmire
