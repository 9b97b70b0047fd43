#pragma once

#include <memory>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/gpu/sampler.h"
#include "renderer_vulkan/render_context.h"

namespace duskmire::render_test {

// A minimal layer built the way the game's layers are: from the `RenderContext`, with embedded
// shaders, a `PositionVertex` unit quad, a sampled picture at binding 0 of set 0 and the
// projection in `PushConstantData`. It draws its picture over a rectangle of window pixels.
class TexturedQuadLayer {
public:
    TexturedQuadLayer(const RenderContext& context, std::shared_ptr<gpu::ImageView> texture);

    // The rectangle, in window pixels, that the picture covers.
    void place(float x, float y, float width, float height);

    // Records one draw into the render pass that `builder` has begun.
    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const;

private:
    std::shared_ptr<gpu::GraphicsPipeline> pipeline_;
    std::shared_ptr<gpu::Sampler> sampler_;
    std::shared_ptr<gpu::DescriptorSet> descriptor_set_;
    float x_ = 0;
    float y_ = 0;
    float width_ = 1;
    float height_ = 1;
};

}  // namespace duskmire::render_test
