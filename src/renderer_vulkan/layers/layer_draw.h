#pragma once

// The pieces every layer draw has in common: one set of pipeline state and one vertex buffer
// recorded into the render pass being recorded. Main thread only, like the recording.

#include <memory>
#include <span>

#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/pipeline.h"

namespace duskmire {

// Records into the pass that `builder` has begun: viewport 0, the pipeline, `set` as its set 0,
// `constants` at offset 0, then `vertices` copied into a new host-visible vertex buffer at
// binding 0 and drawn one vertex each (no buffer outlives the frame's recording).
template <class Vertex, class PushConstants>
void record_layer_draw(gpu::CommandBufferBuilder& builder, gpu::MemoryAllocator& memory_allocator,
                       const VkViewport& viewport,
                       const std::shared_ptr<gpu::GraphicsPipeline>& pipeline,
                       const std::shared_ptr<gpu::DescriptorSet>& set,
                       const PushConstants& constants, std::span<const Vertex> vertices) {
    std::shared_ptr<gpu::Buffer> buffer = gpu::Buffer::from_data<Vertex>(
        memory_allocator, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, vertices);
    builder.set_viewport(0, viewport);
    builder.bind_pipeline(pipeline);
    builder.bind_descriptor_set(0, set);
    builder.push_constants(0, constants);
    builder.bind_vertex_buffer(0, std::move(buffer));
    builder.draw(static_cast<uint32_t>(vertices.size()), 1, 0, 0);
}

}  // namespace duskmire
