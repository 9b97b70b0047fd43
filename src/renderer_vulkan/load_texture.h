#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/memory_allocator.h"

namespace duskmire {

// A decoded picture: 8-bit RGBA, 4 bytes per pixel, rows from the top.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Reads and decodes the PNG file at `path` (relative to the working directory). Other colour
// types and bit depths are converted to 8-bit RGBA. Fatal "Could not load texture file " +
// path when the file cannot be read; fatal when it is no decodable PNG.
Picture read_picture(const std::string& path);

// The one way a picture file becomes a sampled image: reads `path`, puts its pixels into a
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

}  // namespace duskmire
