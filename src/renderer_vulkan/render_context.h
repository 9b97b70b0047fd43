#pragma once

#include <memory>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/render_pass.h"

namespace duskmire {

// The renderer's set-up objects, handed to every layer constructor (and through the overlay
// to the font and sprite constructors). Each is borrowed for the call; a layer copies the
// handles it keeps.
struct RenderContext {
    const std::shared_ptr<gpu::Device>& device;
    const std::shared_ptr<gpu::MemoryAllocator>& memory_allocator;
    // One-time upload command buffers.
    const std::shared_ptr<gpu::CommandBufferAllocator>& command_buffer_allocator;
    const std::shared_ptr<gpu::DescriptorSetAllocator>& descriptor_set_allocator;
    // The graphics queue: uploads are submitted to it and waited for.
    const std::shared_ptr<gpu::Queue>& queue;
    // Every layer pipeline is built for its subpass 0.
    const std::shared_ptr<gpu::RenderPass>& render_pass;
    // The window size in pixels at construction.
    float window_width;
    float window_height;
};

}  // namespace duskmire
