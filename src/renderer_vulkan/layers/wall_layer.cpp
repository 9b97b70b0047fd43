/*
 * Draws the view's walls as points that share one picture. A scan fills the instances and copies
 * them to the draw list, hiding then thins out that list, and the draw sends it with push
 * constants built from the view size and offset that the instances keep. The order within a frame
 * is therefore scan, hide, draw; a resize in between empties the list.
 */
#include "renderer_vulkan/layers/wall_layer.h"

#include <span>

#include "renderer_vulkan/layers/layer_draw.h"
#include "renderer_vulkan/layers/picture_set.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/picture_blending.h"
#include "renderer_vulkan/point_quad_pipeline.h"
#include "shaders/spirv.h"

namespace duskmire {

std::shared_ptr<gpu::GraphicsPipeline> create_wall_pipeline(
    const std::shared_ptr<gpu::Device>& device, std::shared_ptr<gpu::ShaderModule> vertex,
    std::shared_ptr<gpu::ShaderModule> geometry, std::shared_ptr<gpu::ShaderModule> fragment,
    const std::shared_ptr<gpu::RenderPass>& render_pass,
    const VkPipelineColorBlendAttachmentState& blend) {
    gpu::GraphicsPipelineDesc desc = point_quad_pipeline_desc(
        std::move(vertex), std::move(geometry), std::move(fragment), render_pass, blend);
    // The stride and the offsets below come from the struct itself, so the attributes follow its
    // layout; the locations 0 and 1 must match the vertex shader's inputs.
    desc.vertex_bindings = {{0, sizeof(WallVertex), VK_VERTEX_INPUT_RATE_VERTEX}};
    desc.vertex_attributes = {
        {0, 0, VK_FORMAT_R32_UINT, offsetof(WallVertex, wall_id)},
        {1, 0, VK_FORMAT_R32_UINT, offsetof(WallVertex, style)},
    };
    desc.descriptor_sets = {picture_set_bindings()};
    // One range serves both stages, so a push must name both of them. Its 96 bytes fit the 128
    // that Vulkan guarantees.
    desc.push_constant_ranges = {{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_GEOMETRY_BIT, 0,
                                  sizeof(WallPushConstants)}};
    return gpu::GraphicsPipeline::create(device, desc);
}

WallLayer::WallLayer(const RenderContext& context) {
    const std::shared_ptr<gpu::Device>& device = context.device;
    const Picture picture = read_picture(WALL_TEXTURE_PATH);
    pipeline_ = create_wall_pipeline(
        device, gpu::ShaderModule::create(device, shaders::wall_layer_vert),
        gpu::ShaderModule::create(device, shaders::wall_layer_geom),
        gpu::ShaderModule::create(device, shaders::wall_layer_frag), context.render_pass,
        blending_for(picture));
    // The set is made from the pipeline, so the pipeline has to exist first.
    descriptor_set_ = create_picture_set(context, *pipeline_, picture, "the wall picture");

    const TileViewSize tiles =
        window_tiles_rounded_down(context.window_width, context.window_height);
    resize(tiles.width, tiles.height, context.window_width, context.window_height);
}

void WallLayer::resize(uint32_t tiles_w, uint32_t tiles_h, float window_width,
                       float window_height) {
    instances_.resize(tiles_w, tiles_h);
    // A copy, so that hiding walls leaves the scanned ones whole.
    drawn_ = instances_.walls();
    viewport_ = {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f};
}

void WallLayer::scan_pass(const VisibleArea& area, const WallMap& walls) {
    instances_.scan(area, walls);
    // Starts again from the full scan, which also undoes the last frame's hiding.
    drawn_ = instances_.walls();
}

void WallLayer::hide_behind(const TileCover& cover) {
    hide_covered_walls(instances_.walls(), instances_.view_size(), instances_.origin(), cover,
                       drawn_);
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
    // Clip space is 2 units wide, so 16 pixels of a 1280 pixel window are 2 · 16 / 1280 = 0.025.
    constants.padding = {2.0f * WALL_OVERHANG_PIXELS / window_width,
                         2.0f * WALL_OVERHANG_PIXELS / window_height};
    return constants;
}

void WallLayer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                     float window_height, gpu::CommandBufferBuilder& builder) const {
    // The viewport dates from the last resize while the projection uses the size passed in, so
    // both must describe the same window.
    record_layer_draw(builder, memory_allocator, viewport_, pipeline_, descriptor_set_,
                      push_constants(window_width, window_height),
                      std::span<const WallVertex>(drawn_));
}

}  // namespace duskmire
