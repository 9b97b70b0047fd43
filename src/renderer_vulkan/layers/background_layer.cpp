/*
 * Draws the backdrop picture as a set of rectangles, leaving out the parts hidden by opaque tiles.
 * Construction loads the picture, builds the pipeline and starts with the whole quad. Each call
 * with a tile cover then rebuilds the triangle list, which drawing reads together with the
 * viewport and a projection from quad coordinates to the window. The list persists between frames,
 * so the cover must be updated before drawing whenever tiles or view move.
 */
#include "renderer_vulkan/layers/background_layer.h"

#include <algorithm>
#include <span>
#include <utility>

#include "engine/units.h"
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
    const VkPipelineColorBlendAttachmentState& blend, bool opaque) {
    gpu::GraphicsPipelineDesc desc;
    // The fragment stage is the player layer's, one picture sampled at the quad's coordinates;
    // for a wholly opaque picture the same without the discard it never takes, so that the
    // draw is opaque to the rasteriser too.
    desc.stages = {
        {VK_SHADER_STAGE_VERTEX_BIT,
         gpu::ShaderModule::create(device, shaders::unit_quad_vert)},
        {VK_SHADER_STAGE_FRAGMENT_BIT,
         gpu::ShaderModule::create(device, opaque ? shaders::opaque_picture_frag
                                                  : shaders::player_layer_frag)},
    };
    desc.vertex_bindings = position_vertex_bindings();
    desc.vertex_attributes = position_vertex_attributes();
    desc.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;  // the visible rectangles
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
    // Blend state and shader choice both come from this picture, so the pipeline fits only it.
    pipeline_ = create_background_pipeline(context.device, context.render_pass,
                                           blending_for(picture), is_opaque(picture));
    descriptor_set_ = create_picture_set(context, *pipeline_, picture, "the background picture");
    set_viewport_size(context.window_width, context.window_height);
    append_rectangle(triangles_, 0.0f, 0.0f, 1.0f, 1.0f);
}

void BackgroundLayer::hide_behind(const TileCover& cover, WindowPixelPosition view_offset) {
    // The cover is measured in window pixels, so the picture's size is scaled first: 320 by 180
    // becomes 1600 by 900.
    background_visible_triangles(
        cover, view_offset, static_cast<uint32_t>(BACKGROUND_SCALE) * texture_width_,
        static_cast<uint32_t>(BACKGROUND_SCALE) * texture_height_, triangles_);
}

void background_visible_triangles(const TileCover& cover, WindowPixelPosition view_offset,
                                  uint32_t picture_width, uint32_t picture_height,
                                  std::vector<PositionVertex>& triangles) {
    triangles.clear();
    const TileViewSize size = cover.view_size;
    // A flag list that does not match the view's size cannot be indexed by row and column, so
    // nothing is hidden.
    if (cover.covered.size() != size_t{size.width} * size.height) {
        append_rectangle(triangles, 0.0f, 0.0f, 1.0f, 1.0f);  // no cover known: all of it
        return;
    }
    // Signed 64-bit arithmetic lets the unsigned row and column numbers be added to a negative
    // view offset without wrapping.
    const int64_t tile = TILE_SIZE;
    // Limits a range to the picture. With a limit of 900, -20 to 12 becomes 0 to 12 and 890 to 922
    // becomes 890 to 900. A range wholly outside, such as 910 to 942, collapses to 900 to 900,
    // which the callers drop as empty.
    const auto cut = [](int64_t from, int64_t to, uint32_t limit) {
        return std::pair{std::clamp<int64_t>(from, 0, limit), std::clamp<int64_t>(to, 0, limit)};
    };
    // Each tile row's uncovered runs of columns as pixel ranges; a row with the same runs as
    // the one above extends its rectangles.
    std::vector<std::pair<int64_t, int64_t>> runs;
    std::vector<std::pair<int64_t, int64_t>> open_runs;
    int64_t open_y0 = 0;
    int64_t open_y1 = 0;
    // Emits one rectangle per run of the open group, all with the group's height, converted to
    // quad coordinates: pixel 800 of a 1600-pixel width becomes 0.5.
    const auto close = [&] {
        for (const auto& [x0, x1] : open_runs) {
            append_rectangle(triangles, static_cast<float>(x0) / static_cast<float>(picture_width),
                             static_cast<float>(open_y0) / static_cast<float>(picture_height),
                             static_cast<float>(x1) / static_cast<float>(picture_width),
                             static_cast<float>(open_y1) / static_cast<float>(picture_height));
        }
        open_runs.clear();
    };
    for (uint32_t row = 0; row < size.height; ++row) {
        const auto [y0, y1] = cut(view_offset.y + row * tile, view_offset.y + (row + 1) * tile,
                                  picture_height);
        if (y0 >= y1) continue;
        runs.clear();
        // Flags are stored row by row, one per tile, and nonzero means covered.
        const uint8_t* flags = cover.covered.data() + size_t{row} * size.width;
        uint32_t column = 0;
        while (column < size.width) {
            if (flags[column] != 0) {
                ++column;
                continue;
            }
            uint32_t end = column + 1;
            while (end < size.width && flags[end] == 0) ++end;
            // The end column is exclusive: flags 1 0 0 1 0 give the runs 1 to 3 and 4 to 5, each
            // then turned into pixels.
            const auto [x0, x1] = cut(view_offset.x + column * tile, view_offset.x + end * tile,
                                      picture_width);
            if (x0 < x1) runs.emplace_back(x0, x1);
            column = end;
        }
        // A row joins the group only if its runs are equal and it starts where the group ends. A
        // fully covered row has no runs, so it ends a group that has some; a group without runs
        // emits nothing when closed.
        if (runs == open_runs && y0 == open_y1) {
            open_y1 = y1;
            continue;
        }
        // The finished group must be emitted before its runs and height are overwritten.
        close();
        open_runs = runs;
        open_y0 = y0;
        open_y1 = y1;
    }
    // The last group has no following row to close it.
    close();
}

void BackgroundLayer::set_viewport_size(float window_width, float window_height) {
    viewport_ = {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f};
}

Mat4 background_projection(uint32_t texture_width, uint32_t texture_height, float window_width,
                           float window_height) {
    // Maps 0 to 1 onto clip space -1 to 1. Vulkan's clip y points down with this viewport, so the
    // quad's origin lands at the window's top left.
    const Mat4 to_clip =
        mat4_mul(mat4_translation(-1.0f, -1.0f, 0.0f), mat4_scale(2.0f, 2.0f, 1.0f));
    const Mat4 picture_size =
        mat4_scale(static_cast<float>(texture_width) / window_width * BACKGROUND_SCALE,
                   static_cast<float>(texture_height) / window_height * BACKGROUND_SCALE, 1.0f);
    // The right-hand factor applies first. For a picture 320 wide in a window 800 wide the scale
    // is 320 / 800 * 5 = 2, so quad x 0.5 goes to 1 and then to clip 1, the window's right edge;
    // anything beyond is clipped.
    return mat4_mul(to_clip, picture_size);
}

void BackgroundLayer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                           float window_height, gpu::CommandBufferBuilder& builder) const {
    if (triangles_.empty()) return;  // blocks over the whole backdrop
    // The viewport comes from the last size set, the projection from the arguments. Both must
    // describe the same window, or the picture is stretched.
    record_layer_draw(builder, memory_allocator, viewport_, pipeline_, descriptor_set_,
                      PushConstantData{background_projection(texture_width_, texture_height_,
                                                             window_width, window_height)},
                      std::span<const PositionVertex>(triangles_));
}

}  // namespace duskmire
