#include "renderer_vulkan/layers/material_layer.h"

#include <algorithm>
#include <span>

#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/position_vertex.h"
#include "shaders/spirv.h"

namespace duskmire {

namespace {

// A newly made texture is opaque black, never undefined.
constexpr uint32_t kOpaqueBlack = 0xff000000u;

std::shared_ptr<gpu::GraphicsPipeline> create_material_pipeline(
    const std::shared_ptr<gpu::Device>& device,
    const std::shared_ptr<gpu::RenderPass>& render_pass) {
    gpu::GraphicsPipelineDesc desc;
    desc.stages = {
        {VK_SHADER_STAGE_VERTEX_BIT,
         gpu::ShaderModule::create(device, shaders::material_layer_vert)},
        {VK_SHADER_STAGE_FRAGMENT_BIT,
         gpu::ShaderModule::create(device, shaders::material_layer_frag)},
    };
    desc.vertex_bindings = position_vertex_bindings();
    desc.vertex_attributes = position_vertex_attributes();
    desc.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    desc.blend = gpu::alpha_blending();
    desc.descriptor_sets = {{{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1,
                              VK_SHADER_STAGE_FRAGMENT_BIT}}};
    desc.push_constant_ranges = {{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                                  sizeof(MaterialPushConstants)}};
    desc.render_pass = render_pass;
    desc.subpass = 0;
    return gpu::GraphicsPipeline::create(device, desc);
}

}  // namespace

std::shared_ptr<gpu::CommandBuffer> build_upload_command(
    gpu::CommandBufferAllocator& command_buffer_allocator, std::shared_ptr<gpu::Buffer> staging,
    std::shared_ptr<gpu::Image> image, uint32_t queue_family) {
    gpu::CommandBufferBuilder builder(command_buffer_allocator, queue_family,
                                      gpu::CommandBufferUsage::MultipleSubmit);
    builder.copy_buffer_to_image(std::move(staging), std::move(image));
    return builder.build();
}

MaterialLayer::MaterialLayer(const RenderContext& context)
    : pipeline_(create_material_pipeline(context.device, context.render_pass)),
      queue_(context.queue),
      sampler_(gpu::Sampler::create(context.device, gpu::SamplerDesc{})) {
    resize(context.window_width, context.window_height, *context.descriptor_set_allocator,
           *context.command_buffer_allocator, *context.memory_allocator);
}

void MaterialLayer::resize(float window_width, float window_height,
                           gpu::DescriptorSetAllocator& descriptor_set_allocator,
                           gpu::CommandBufferAllocator& command_buffer_allocator,
                           gpu::MemoryAllocator& memory_allocator) {
    texture_size_ = material_texture_size(window_width, window_height);
    const uint32_t width = static_cast<uint32_t>(texture_size_.width);
    const uint32_t height = static_cast<uint32_t>(texture_size_.height);

    staging_buffer_ = gpu::Buffer::create(memory_allocator,
                                          VkDeviceSize{width} * height * sizeof(uint32_t),
                                          VK_BUFFER_USAGE_TRANSFER_SRC_BIT, gpu::MemoryUsage::Upload);
    std::ranges::fill(staging_buffer_->elements<uint32_t>(), kOpaqueBlack);

    std::shared_ptr<gpu::Image> image = gpu::Image::create(
        memory_allocator, {VK_FORMAT_R8G8B8A8_SRGB,
                           {width, height},
                           VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT});
    upload_command_ = build_upload_command(command_buffer_allocator, staging_buffer_, image,
                                           queue_->family_index());
    gpu::submit_and_wait(*queue_, upload_command_, "Failed to upload the material texture");

    descriptor_set_ = gpu::DescriptorSet::create(
        descriptor_set_allocator, pipeline_->layout()->set_layouts()[0],
        {gpu::DescriptorWrite::image_view_sampler(0, gpu::ImageView::create(std::move(image)),
                                                  sampler_)});
    viewport_ = {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f};
}

void MaterialLayer::update(const VisibleArea& area, const MaterialChunkMap& chunks) {
    view_offset_ = area.offset;
    origin_ = area.first_tile.to_world_material_position();
    // Every earlier upload has completed, so the buffer is the host's to write.
    fill_material_texture(origin_, texture_size_, chunks,
                          UnsafeSlice<uint32_t>(staging_buffer_->elements<uint32_t>()));
    gpu::submit_and_wait(*queue_, upload_command_, "Failed to upload the material texture");
}

Mat4 material_projection(WindowPixelPosition view_offset, MaterialTextureSize texture_size,
                         float window_width, float window_height) {
    const Mat4 t1 = mat4_translation(-1.0f, -1.0f, 0.0f);
    const Mat4 s1 = mat4_scale(2.0f, 2.0f, 1.0f);
    const Mat4 t2 = mat4_translation(static_cast<float>(view_offset.x) / window_width,
                                     static_cast<float>(view_offset.y) / window_height, 0.0f);
    const Mat4 s2 = mat4_scale(4.0f * static_cast<float>(texture_size.width) / window_width,
                               4.0f * static_cast<float>(texture_size.height) / window_height,
                               1.0f);
    return mat4_mul(t1, mat4_mul(s1, mat4_mul(t2, s2)));
}

void MaterialLayer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                         float window_height, gpu::CommandBufferBuilder& builder,
                         bool is_for_tile_layer) const {
    std::shared_ptr<gpu::Buffer> corners = gpu::Buffer::from_data<PositionVertex>(
        memory_allocator, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
        std::span<const PositionVertex>(UNIT_QUAD_CORNERS));
    builder.set_viewport(0, viewport_);
    builder.bind_pipeline(pipeline_);
    builder.bind_descriptor_set(0, descriptor_set_);
    const MaterialPushConstants constants{
        material_projection(view_offset_, texture_size_, window_width, window_height),
        is_for_tile_layer ? 1 : 0};
    builder.push_constants(0, constants);
    builder.bind_vertex_buffer(0, std::move(corners));
    builder.draw(4, 1, 0, 0);
}

}  // namespace duskmire
