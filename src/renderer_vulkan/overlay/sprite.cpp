/*
 * Uploads one picture to a sampled image at construction, then draws it as a four-corner strip
 * placed by a push-constant matrix. Position and scale are read afresh on each draw and bounds
 * call, so moving a sprite or resizing the window needs no rebuild. Both calls resolve the
 * position through anchored_position, which keeps the reported rectangle and the drawn quad in
 * step.
 */
#include "renderer_vulkan/overlay/sprite.h"

#include <span>

#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/sampler.h"
#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/position_vertex.h"
#include "shaders/spirv.h"

namespace duskmire {
namespace {

std::shared_ptr<gpu::GraphicsPipeline> create_sprite_pipeline(const RenderContext& context) {
    const std::shared_ptr<gpu::Device>& device = context.device;
    // The push range is one 64-byte matrix visible to the vertex stage alone; with no blend
    // argument, the description falls back to alpha blending.
    return gpu::GraphicsPipeline::create(
        device, textured_quad_pipeline_desc(
                    gpu::ShaderModule::create(device, shaders::unit_quad_vert),
                    gpu::ShaderModule::create(device, shaders::sprite_frag),
                    VK_SHADER_STAGE_VERTEX_BIT, sizeof(PushConstantData), context.render_pass));
}

}  // namespace

Mat4 sprite_projection(WindowPoint at, uint32_t width, uint32_t height, float scale_x,
                       float scale_y, float window_width, float window_height) {
    // Window pixels 0 to window_width map to clip −1 to 1: at.x = 200 in an 800-pixel window gives
    // 2 × 200 / 800 − 1 = −0.5.
    const Mat4 translation = mat4_translation(2.0f * at.x / window_width - 1.0f,
                                              2.0f * at.y / window_height - 1.0f, 0.0f);
    const Mat4 scale = mat4_scale(scale_x, scale_y, 1.0f);
    // Clip space is 2 wide, hence the factor 2: a 100-pixel picture in an 800-pixel window becomes
    // 0.25 wide.
    const Mat4 picture = mat4_scale(static_cast<float>(width) * 2.0f / window_width,
                                    static_cast<float>(height) * 2.0f / window_height, 1.0f);
    // The rightmost matrix applies first, so the quad is sized from its top-left corner and moved
    // last; the scale never touches the offset. With scale_x = 2 the example's right edge lands at
    // −0.5 + 0.5 = 0, which is pixel 400.
    return mat4_mul(mat4_mul(translation, scale), picture);
}

Sprite::Sprite(const RenderContext& context, const std::string& path) {
    const Picture picture = read_picture(path, picture_limits(*context.device));
    width_ = picture.width;
    height_ = picture.height;
    gpu::CommandBufferBuilder upload(*context.command_buffer_allocator,
                                     context.queue->family_index(),
                                     gpu::CommandBufferUsage::MultipleSubmit);
    std::shared_ptr<gpu::ImageView> view =
        upload_texture(upload, *context.memory_allocator, picture);
    // Waiting here finishes the copy before any later draw can sample the image.
    gpu::submit_and_wait(*context.queue, upload.build(), "Failed to upload a sprite picture");

    // The pipeline comes first because the descriptor set is allocated against its layout.
    pipeline_ = create_sprite_pipeline(context);
    descriptor_set_ = gpu::DescriptorSet::create(
        *context.descriptor_set_allocator, pipeline_->layout()->set_layouts()[0],
        {gpu::DescriptorWrite::image_view_sampler(
            0, std::move(view), gpu::Sampler::create(context.device, gpu::SamplerDesc{}))});
}

// With x = −110 and an unscaled 100-pixel picture in an 800-pixel window, left is 690 and right is
// 790.
WindowRect Sprite::bounds(float window_width, float window_height) const {
    const WindowPoint at = anchored_position(x, y, window_width, window_height);
    return {at.x, at.y, at.x + static_cast<float>(width_) * scale_x,
            at.y + static_cast<float>(height_) * scale_y};
}

void Sprite::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                  float window_height, gpu::CommandBufferBuilder& builder) const {
    std::shared_ptr<gpu::Buffer> corners = gpu::Buffer::from_data<PositionVertex>(
        memory_allocator, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, std::span(UNIT_QUAD_CORNERS));
    const WindowPoint at = anchored_position(x, y, window_width, window_height);
    // The matrix treats clip space as the whole window, so the viewport must cover exactly that.
    builder.set_viewport(0, {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f});
    builder.bind_pipeline(pipeline_);
    builder.bind_vertex_buffer(0, std::move(corners));
    builder.bind_descriptor_set(0, descriptor_set_);
    builder.push_constants(0, PushConstantData{sprite_projection(at, width_, height_, scale_x,
                                                                 scale_y, window_width,
                                                                 window_height)});
    builder.draw(static_cast<uint32_t>(UNIT_QUAD_CORNERS.size()), 1, 0, 0);
}

}  // namespace duskmire
