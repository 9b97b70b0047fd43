#pragma once

#include <cstdint>
#include <memory>

#include "renderer_vulkan/gpu/framebuffer.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/render_pass.h"

namespace duskmire {

// The offscreen image that the material layer draws the view's mask cells into every frame
// and the tile layer samples, with a framebuffer of the render pass over it.
struct MaskTarget {
    std::shared_ptr<gpu::Image> image;
    std::shared_ptr<gpu::Framebuffer> framebuffer;
};

// A mask image of `width` × `height` pixels in the render pass's format (the swapchain's),
// sampled and drawn into, in device memory, exclusive to the graphics queue (the only queue),
// and a framebuffer of `render_pass` over a default view of it. `extra_usage` adds usages
// (the transfer source, so that tests can read the mask back).
MaskTarget create_mask_target(gpu::MemoryAllocator& allocator, uint32_t width, uint32_t height,
                              const std::shared_ptr<gpu::RenderPass>& render_pass,
                              VkImageUsageFlags extra_usage = 0);

}  // namespace duskmire
