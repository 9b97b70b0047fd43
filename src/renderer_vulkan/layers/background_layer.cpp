#include "renderer_vulkan/layers/background_layer.h"

#include <span>

#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/layers/layer_draw.h"
#include "renderer_vulkan/layers/picture_set.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/picture_blending.h"
#include "renderer_vulkan/position_vertex.h"
#include "renderer_vulkan/push_constant_data.h"
#include "shaders/spirv.h"

namespace duskmire {

namespace {

std::shared_ptr<gpu::GraphicsPipeline> create_background_pipeline(
    const std::shared_ptr<gpu::Device>& device, const std::shared_ptr<gpu::RenderPass>& render_pass,
    const VkPipelineColorBlendAttachmentState& blend) {
    gpu::GraphicsPipelineDesc desc;
    // The fragment stage is the player layer's: one picture sampled at the quad's coordinates.
    desc.stages = {
        {VK_SHADER_STAGE_VERTEX_BIT,
         gpu::ShaderModule::create(device, shaders::unit_quad_vert)},
        {VK_SHADER_STAGE_FRAGMENT_BIT,
         gpu::ShaderModule::create(device, shaders::player_layer_frag)},
    };
    desc.vertex_bindings = position_vertex_bindings();
    desc.vertex_attributes = position_vertex_attributes();
    desc.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    desc.blend = blend;
    desc.descriptor_sets = {picture_set_bindings()};
    desc.push_constant_ranges = {{VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(PushConstantData)}};
    desc.render_pass = render_pass;
    desc.subpass = 0;
    return gpu::GraphicsPipeline::create(device, desc);
}

}  // namespace

BackgroundLayer::BackgroundLayer(const RenderContext& context) {
    const Picture picture = read_picture(BACKGROUND_TEXTURE_PATH);
    texture_width_ = picture.width;
    texture_height_ = picture.height;
    pipeline_ = create_background_pipeline(context.device, context.render_pass,
                                           blending_for(picture));
    descriptor_set_ = create_picture_set(context, *pipeline_, picture, "the background picture");
    set_viewport_size(context.window_width, context.window_height);
}

void BackgroundLayer::set_viewport_size(float window_width, float window_height) {
    viewport_ = {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f};
}

Mat4 background_projection(uint32_t texture_width, uint32_t texture_height, float window_width,
                           float window_height) {
    const Mat4 to_clip =
        mat4_mul(mat4_translation(-1.0f, -1.0f, 0.0f), mat4_scale(2.0f, 2.0f, 1.0f));
    const Mat4 picture_size =
        mat4_scale(static_cast<float>(texture_width) / window_width * BACKGROUND_SCALE,
                   static_cast<float>(texture_height) / window_height * BACKGROUND_SCALE, 1.0f);
    return mat4_mul(to_clip, picture_size);
}

void BackgroundLayer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                           float window_height, gpu::CommandBufferBuilder& builder) const {
    record_layer_draw(builder, memory_allocator, viewport_, pipeline_, descriptor_set_,
                      PushConstantData{background_projection(texture_width_, texture_height_,
                                                             window_width, window_height)},
                      std::span<const PositionVertex>(UNIT_QUAD_CORNERS));
}

}  // namespace duskmire
