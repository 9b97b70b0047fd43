#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <memory>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/load_texture.h"

namespace duskmire {

// Pictures of different sizes as the layers of one array image: every layer has the size of
// the widest and the tallest picture, the picture in its top-left corner and transparent black
// beside and below it. A shader samples picture i at (u × scale_x, v × scale_y, layer i), so a
// texture coordinate from 0 to 1 still spans the picture alone.
struct PictureStack {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t layers = 0;
    std::vector<uint8_t> rgba;  // layer after layer, each row-major from the top, 4 bytes a pixel
    // Per layer: the picture's share of the layer's width and height.
    std::vector<std::array<float, 2>> scales;
};

PictureStack stack_pictures(const std::vector<Picture>& pictures);

// Records on `builder` the copy of the stack into a new R8G8B8A8_SRGB array image of one mip
// level and returns its view (a 2D array over every layer; 2D for a single layer). The copy
// runs when the caller submits the command buffer.
std::shared_ptr<gpu::ImageView> upload_picture_stack(gpu::CommandBufferBuilder& builder,
                                                     gpu::MemoryAllocator& allocator,
                                                     const PictureStack& stack);

}  // namespace duskmire
