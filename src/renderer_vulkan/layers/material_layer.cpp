#include "renderer_vulkan/layers/material_layer.h"

#include <algorithm>
#include <span>

#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/picture_blending.h"
#include "renderer_vulkan/position_vertex.h"
#include "shaders/spirv.h"

namespace duskmire {

namespace {

constexpr std::string_view kUploadStep = "Failed to upload the material texture";

// The same pipeline for both passes but for the fragment stage: `fragment` is the mask pass's
// or the main pass's.
gpu::GraphicsPipelineDesc material_pipeline_desc(
    const std::shared_ptr<gpu::Device>& device,
    const std::shared_ptr<gpu::RenderPass>& render_pass, std::span<const uint32_t> fragment) {
    gpu::GraphicsPipelineDesc desc = textured_quad_pipeline_desc(
        gpu::ShaderModule::create(device, shaders::material_layer_vert),
        gpu::ShaderModule::create(device, fragment),
        VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, sizeof(MaterialPushConstants),
        render_pass);
    desc.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;  // the spans' rectangles
    return desc;
}

// The mask image keeps alpha blending in full, and its fragment stage keeps the mask cells.
std::shared_ptr<gpu::GraphicsPipeline> create_mask_pass_pipeline(
    const std::shared_ptr<gpu::Device>& device,
    const std::shared_ptr<gpu::RenderPass>& render_pass) {
    return gpu::GraphicsPipeline::create(
        device, material_pipeline_desc(device, render_pass, shaders::material_mask_frag));
}

// The main pass blends the colour only, as the other world layers do, and its fragment stage
// hides the mask cells.
std::shared_ptr<gpu::GraphicsPipeline> create_main_pass_pipeline(
    const std::shared_ptr<gpu::Device>& device,
    const std::shared_ptr<gpu::RenderPass>& render_pass) {
    gpu::GraphicsPipelineDesc desc =
        material_pipeline_desc(device, render_pass, shaders::material_layer_frag);
    desc.blend = world_blending();
    return gpu::GraphicsPipeline::create(device, desc);
}

}  // namespace

MaterialLayer::MaterialLayer(const RenderContext& context)
    : mask_pipeline_(create_mask_pass_pipeline(context.device, context.render_pass)),
      pipeline_(create_main_pass_pipeline(context.device, context.render_pass)),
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

    // Opaque black until the next update.
    texture_ = StreamedImage::create(memory_allocator, command_buffer_allocator, *queue_, width,
                                     height, kUploadStep);
    descriptor_set_ = gpu::DescriptorSet::create(
        descriptor_set_allocator, pipeline_->layout()->set_layouts()[0],
        {gpu::DescriptorWrite::image_view_sampler(0, gpu::ImageView::create(texture_.image),
                                                  sampler_)});
    viewport_ = {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f};
    spans_.assign(texture_size_.height, MaterialRowSpan{});
    triangles_.clear();
}

void MaterialLayer::update(const VisibleArea& area, const MaterialChunkMap& chunks) {
    view_offset_ = area.offset;
    origin_ = area.first_tile.to_world_material_position();
    // Every earlier upload has completed, so the buffer is the host's to write.
    fill_material_texture(origin_, texture_size_, chunks, UnsafeSlice<uint32_t>(texture_.texels()),
                          UnsafeSlice<MaterialRowSpan>(spans_));
    material_span_triangles(spans_, texture_size_, triangles_);
    texture_.upload(*queue_, kUploadStep);
}

void material_span_triangles(std::span<const MaterialRowSpan> spans, MaterialTextureSize size,
                             std::vector<PositionVertex>& triangles) {
    triangles.clear();
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    // A row between the band's first and last rows with cells covers the columns of all of them.
    const auto band_columns = [&](size_t row) {
        const size_t band = row - row % MATERIAL_BAND_ROWS;
        const size_t band_end = std::min(spans.size(), band + MATERIAL_BAND_ROWS);
        TexelSpan joined{static_cast<uint32_t>(size.width), 0};
        bool cells_above = false;
        bool cells_below = false;
        for (size_t at = band; at < band_end; ++at) {
            const TexelSpan span = spans[at];
            if (span.empty()) continue;
            cells_above = cells_above || at <= row;
            cells_below = cells_below || at >= row;
            joined.first = std::min(joined.first, span.first);
            joined.end = std::max(joined.end, span.end);
        }
        return cells_above && cells_below ? joined : TexelSpan{};
    };
    const auto emit = [&](TexelSpan span, size_t row, size_t end) {
        // Texel edges fall on whole pixels, never on a pixel centre, so the rectangles
        // cover exactly their texels' pixels and no pixel twice.
        append_rectangle(triangles, static_cast<float>(span.first) / width,
                         static_cast<float>(row) / height, static_cast<float>(span.end) / width,
                         static_cast<float>(end) / height);
    };
    for_each_span_rectangle(spans.size(), band_columns, emit);
}

Mat4 material_projection(WindowPixelPosition view_offset, MaterialTextureSize texture_size,
                         float window_width, float window_height) {
    return unit_quad_projection(static_cast<float>(view_offset.x),
                                static_cast<float>(view_offset.y),
                                4.0f * static_cast<float>(texture_size.width),
                                4.0f * static_cast<float>(texture_size.height), window_width,
                                window_height);
}

void MaterialLayer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                         float window_height, gpu::CommandBufferBuilder& builder,
                         bool is_for_tile_layer) const {
    if (triangles_.empty()) return;  // no cell in view: every fragment would be discarded
    std::shared_ptr<gpu::Buffer> corners = gpu::Buffer::from_data<PositionVertex>(
        memory_allocator, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
        std::span<const PositionVertex>(triangles_));
    builder.set_viewport(0, viewport_);
    builder.bind_pipeline(is_for_tile_layer ? mask_pipeline_ : pipeline_);
    builder.bind_descriptor_set(0, descriptor_set_);
    const MaterialPushConstants constants{
        material_projection(view_offset_, texture_size_, window_width, window_height),
        is_for_tile_layer ? 1 : 0};
    builder.push_constants(0, constants);
    builder.bind_vertex_buffer(0, std::move(corners));
    builder.draw(static_cast<uint32_t>(triangles_.size()), 1, 0, 0);
}

}  // namespace duskmire
