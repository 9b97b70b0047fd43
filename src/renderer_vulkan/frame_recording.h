#pragma once

#include <memory>
#include <vector>

#include "renderer_vulkan/frame_timers.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/framebuffer.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/render_pass.h"
#include "renderer_vulkan/render_layers.h"

namespace duskmire {

// The main pass's clear colour: dark grey, opaque.
inline constexpr VkClearColorValue MAIN_PASS_CLEAR_COLOR{{0.1f, 0.1f, 0.1f, 1.0f}};
// The mask pass's clear colour: transparent black.
inline constexpr VkClearColorValue MASK_PASS_CLEAR_COLOR{{0.0f, 0.0f, 0.0f, 0.0f}};

// For each image in index order, a default view and a framebuffer of `render_pass` over it.
std::vector<std::shared_ptr<gpu::Framebuffer>> create_framebuffers(
    const std::vector<std::shared_ptr<gpu::Image>>& images,
    const std::shared_ptr<gpu::RenderPass>& render_pass);

// Records the main pass into `framebuffer`: cleared to dark grey, then every layer's draw in
// order, each timed with its draw timer. The command buffer may be submitted more than once.
std::shared_ptr<gpu::CommandBuffer> record_frame(
    DrawTimers& draw_timers, gpu::CommandBufferAllocator& command_buffer_allocator,
    gpu::MemoryAllocator& memory_allocator, const std::shared_ptr<gpu::Framebuffer>& framebuffer,
    const gpu::Queue& queue, RenderLayers& layers, float window_width, float window_height);

// `record_frame` for every framebuffer, in order.
std::vector<std::shared_ptr<gpu::CommandBuffer>> record_command_buffers(
    const std::vector<std::shared_ptr<gpu::Framebuffer>>& framebuffers, DrawTimers& draw_timers,
    gpu::CommandBufferAllocator& command_buffer_allocator, gpu::MemoryAllocator& memory_allocator,
    const gpu::Queue& queue, RenderLayers& layers, float window_width, float window_height);

}  // namespace duskmire
