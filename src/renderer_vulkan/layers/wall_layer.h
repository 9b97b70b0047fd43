#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/wall_chunk.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/layers/tile_cover.h"
#include "renderer_vulkan/layers/view_grid.h"
#include "renderer_vulkan/layers/wall_instances.h"
#include "renderer_vulkan/projection.h"
#include "renderer_vulkan/render_context.h"
#include "renderer_vulkan/visible_area.h"

namespace duskmire {

// The push constants of the wall stages (`PushConstantData` in the shaders): the view width
// and height in tiles, the projection from view tile units to clip space, the frame count of
// the wall strip and the overhang of a wall's quad in clip-space units.
struct WallPushConstants {
    std::array<int32_t, 2> map_size{};
    std::array<uint8_t, 8> gap{};
    Mat4 projection{};
    float frames = 0.0f;
    std::array<uint8_t, 4> gap_after_frames{};
    std::array<float, 2> padding{};
};
static_assert(sizeof(WallPushConstants) == 96);
static_assert(offsetof(WallPushConstants, projection) == 16);
static_assert(offsetof(WallPushConstants, frames) == 80);
static_assert(offsetof(WallPushConstants, padding) == 88);

// Draws the walls behind the blocks, right after the background: once per frame the view's
// walls are scanned into one point per position; a geometry stage makes each wall a 64 by 64
// pixel quad centred on its tile (overhanging it by 16 pixels on every side, so neighbours
// overlap by 32 pixels and the later one in the view's row-major order is drawn over the
// earlier) with its frame of the wall strip. A position without a wall makes no quad, nor does
// a wall that opaque blocks hide entirely (`hide_behind`), and the fragment stage discards the
// picture's transparent texels. Main thread only, but for the scan's row tasks on the pool.
class WallLayer {
public:
    // Loads the wall picture and builds the pipeline; the view is the window's size in whole
    // tiles (rounded down) plus 3.
    explicit WallLayer(const RenderContext& context);

    // The view becomes (tiles_w + 3) × (tiles_h + 3) tiles, all empty until the next scan.
    void resize(uint32_t tiles_w, uint32_t tiles_h, float window_width, float window_height);

    // Rewrites every point for the frame's visible area.
    void scan_pass(const VisibleArea& area, const WallMap& walls);

    // Leaves out of this frame's draw the walls that the blocks of `cover` hide entirely (after
    // `scan_pass`; a cover of another view hides nothing).
    void hide_behind(const TileCover& cover);

    WallPushConstants push_constants(float window_width, float window_height) const;

    // Records the walls into the render pass that `builder` has begun.
    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const;

    const WallInstances& instances() const { return instances_; }
    // The points the next draw sends: the scanned walls but those hidden.
    const std::vector<WallVertex>& drawn() const { return drawn_; }

private:
    std::shared_ptr<gpu::GraphicsPipeline> pipeline_;
    std::shared_ptr<gpu::DescriptorSet> descriptor_set_;  // holds the picture and the sampler
    WallInstances instances_;
    std::vector<WallVertex> drawn_;
    VkViewport viewport_{};
};

// The wall stages' push constants for a view of `view_size` tiles whose first tile's corner lies
// at window pixel `view_offset`.
WallPushConstants wall_push_constants(TileViewSize view_size, WindowPixelPosition view_offset,
                                      float window_width, float window_height);

// The wall pipeline: points of `WallVertex` expanded by the geometry stage, with `blend` (none
// for a picture whose alpha is all or nothing).
std::shared_ptr<gpu::GraphicsPipeline> create_wall_pipeline(
    const std::shared_ptr<gpu::Device>& device, std::shared_ptr<gpu::ShaderModule> vertex,
    std::shared_ptr<gpu::ShaderModule> geometry, std::shared_ptr<gpu::ShaderModule> fragment,
    const std::shared_ptr<gpu::RenderPass>& render_pass,
    const VkPipelineColorBlendAttachmentState& blend);

}  // namespace duskmire
