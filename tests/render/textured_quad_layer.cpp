/*
 * Draws one picture over a rectangle given in window pixels. The constructor builds the pipeline,
 * sampler and descriptor set once; place stores the rectangle, and draw combines it with the
 * window size passed in, so that size is not kept here.
 */
#include "render/textured_quad_layer.h"

#include <span>

#include "render_test_shaders/spirv.h"
#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/position_vertex.h"
#include "renderer_vulkan/projection.h"
#include "renderer_vulkan/push_constant_data.h"

namespace duskmire::render_test {

TexturedQuadLayer::TexturedQuadLayer(const RenderContext& context,
                                     std::shared_ptr<gpu::ImageView> texture) {
    pipeline_ = gpu::GraphicsPipeline::create(
        context.device,
        textured_quad_pipeline_desc(
            gpu::ShaderModule::create(context.device, test_shaders::textured_quad_vert),
            gpu::ShaderModule::create(context.device, test_shaders::textured_quad_frag),
            VK_SHADER_STAGE_VERTEX_BIT, sizeof(PushConstantData), context.render_pass));

    sampler_ = gpu::Sampler::create(context.device, {});
    // Allocated from set layout 0 of the pipeline, so the pipeline must exist first; draw binds
    // the set at that same index.
    descriptor_set_ = gpu::DescriptorSet::create(
        *context.descriptor_set_allocator, pipeline_->layout()->set_layouts()[0],
        {gpu::DescriptorWrite::image_view_sampler(0, std::move(texture), sampler_)});
}

// Only stored: draws recorded earlier keep the projection they were given.
void TexturedQuadLayer::place(float x, float y, float width, float height) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
}

// In a window 800 wide, x_ = 200 and width_ = 400 give offset 2 * 200 / 800 - 1 = -0.5 and scale
// 1, so the picture spans clip x -0.5 to 0.5.
void TexturedQuadLayer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                             float window_height, gpu::CommandBufferBuilder& builder) const {
    std::shared_ptr<gpu::Buffer> vertices = gpu::Buffer::from_data<PositionVertex>(
        memory_allocator, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, std::span(UNIT_QUAD_CORNERS));
    // Unit quad to window pixels, then to clip space: scale first, translation to its left.
    const PushConstantData push{mat4_mul(
        mat4_translation(2 * x_ / window_width - 1, 2 * y_ / window_height - 1, 0),
        mat4_scale(2 * width_ / window_width, 2 * height_ / window_height, 1))};

    // The height is positive, so clip y -1 is the top row and the projection needs no flip.
    builder.set_viewport(0, {0, 0, window_width, window_height, 0, 1});
    builder.bind_pipeline(pipeline_);
    builder.bind_descriptor_set(0, descriptor_set_);
    builder.push_constants(0, push);
    builder.bind_vertex_buffer(0, std::move(vertices));
    builder.draw(4);
}

}  // namespace duskmire::render_test
