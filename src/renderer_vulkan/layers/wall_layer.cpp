#include "renderer_vulkan/layers/wall_layer.h"

#include <span>

#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/sampler.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/picture_blending.h"
#include "shaders/spirv.h"

namespace duskmire {

namespace {

enum WallBinding : uint32_t {
    kSamplerBinding = 0,
    kTexturesBinding = 1,
};

}  // namespace

std::shared_ptr<gpu::GraphicsPipeline> create_wall_pipeline(
    const std::shared_ptr<gpu::Device>& device, std::shared_ptr<gpu::ShaderModule> vertex,
    std::shared_ptr<gpu::ShaderModule> geometry, std::shared_ptr<gpu::ShaderModule> fragment,
    const std::shared_ptr<gpu::RenderPass>& render_pass,
    const VkPipelineColorBlendAttachmentState& blend) {
    gpu::GraphicsPipelineDesc desc;
    desc.stages = {{VK_SHADER_STAGE_VERTEX_BIT, std::move(vertex)},
                   {VK_SHADER_STAGE_GEOMETRY_BIT, std::move(geometry)},
                   {VK_SHADER_STAGE_FRAGMENT_BIT, std::move(fragment)}};
    desc.vertex_bindings = {{0, sizeof(WallVertex), VK_VERTEX_INPUT_RATE_VERTEX}};
    desc.vertex_attributes = {
        {0, 0, VK_FORMAT_R32_UINT, offsetof(WallVertex, wall_id)},
        {1, 0, VK_FORMAT_R32_UINT, offsetof(WallVertex, style)},
    };
    desc.topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    desc.blend = blend;
    desc.descriptor_sets = {{
        {kSamplerBinding, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT},
        {kTexturesBinding, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, VK_SHADER_STAGE_FRAGMENT_BIT},
    }};
    desc.push_constant_ranges = {{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_GEOMETRY_BIT, 0,
                                  sizeof(WallPushConstants)}};
    desc.render_pass = render_pass;
    desc.subpass = 0;
    return gpu::GraphicsPipeline::create(device, desc);
}

WallLayer::WallLayer(const RenderContext& context) {
    const std::shared_ptr<gpu::Device>& device = context.device;
    gpu::CommandBufferBuilder uploads(*context.command_buffer_allocator,
                                      context.queue->family_index(),
                                      gpu::CommandBufferUsage::OneTimeSubmit);
    const Picture picture = read_picture(WALL_TEXTURE_PATH);
    std::shared_ptr<gpu::ImageView> texture =
        upload_texture(uploads, *context.memory_allocator, picture);
    std::shared_ptr<gpu::Sampler> sampler = gpu::Sampler::create(device, gpu::SamplerDesc{});
    pipeline_ = create_wall_pipeline(
        device, gpu::ShaderModule::create(device, shaders::wall_layer_vert),
        gpu::ShaderModule::create(device, shaders::wall_layer_geom),
        gpu::ShaderModule::create(device, shaders::wall_layer_frag), context.render_pass,
        blending_for(picture));
    descriptor_set_ = gpu::DescriptorSet::create(
        *context.descriptor_set_allocator, pipeline_->layout()->set_layouts()[0],
        {gpu::DescriptorWrite::sampler(kSamplerBinding, std::move(sampler)),
         gpu::DescriptorWrite::image_views(kTexturesBinding, 0, {std::move(texture)})});
    gpu::submit_and_wait(*context.queue, uploads.build(), "Failed to upload the wall picture");

    const TileViewSize tiles =
        window_tiles_rounded_down(context.window_width, context.window_height);
    resize(tiles.width, tiles.height, context.window_width, context.window_height);
}

void WallLayer::resize(uint32_t tiles_w, uint32_t tiles_h, float window_width,
                       float window_height) {
    instances_.resize(tiles_w, tiles_h);
    viewport_ = {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f};
}

void WallLayer::scan_pass(const VisibleArea& area, const WallMap& walls) {
    instances_.scan(area, walls);
}

WallPushConstants WallLayer::push_constants(float window_width, float window_height) const {
    return wall_push_constants(instances_.view_size(), instances_.view_offset(), window_width,
                               window_height);
}

WallPushConstants wall_push_constants(TileViewSize view_size, WindowPixelPosition view_offset,
                                      float window_width, float window_height) {
    WallPushConstants constants;
    constants.map_size = {static_cast<int32_t>(view_size.width),
                          static_cast<int32_t>(view_size.height)};
    constants.projection = view_tile_projection(view_offset, window_width, window_height);
    constants.frames = WALL_FRAMES;
    constants.padding = {2.0f * WALL_OVERHANG_PIXELS / window_width,
                         2.0f * WALL_OVERHANG_PIXELS / window_height};
    return constants;
}

void WallLayer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                     float window_height, gpu::CommandBufferBuilder& builder) const {
    const std::vector<WallVertex>& walls = instances_.walls();
    std::shared_ptr<gpu::Buffer> buffer = gpu::Buffer::from_data<WallVertex>(
        memory_allocator, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, std::span<const WallVertex>(walls));
    builder.set_viewport(0, viewport_);
    builder.bind_pipeline(pipeline_);
    builder.bind_descriptor_set(0, descriptor_set_);
    builder.push_constants(0, push_constants(window_width, window_height));
    builder.bind_vertex_buffer(0, std::move(buffer));
    builder.draw(static_cast<uint32_t>(walls.size()), 1, 0, 0);
}

}  // namespace duskmire
