#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tile_chunk.h"
#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/gpu/sampler.h"
#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/projection.h"
#include "renderer_vulkan/render_context.h"
#include "renderer_vulkan/layers/tile_cover.h"
#include "renderer_vulkan/layers/tile_instances.h"
#include "renderer_vulkan/visible_area.h"

namespace duskmire {

// The push constants of the tile stages (`PushConstantData` in the shaders): the view width
// and height in tiles, the projection from view tile units to clip space and the frame count
// of each kind's strip.
struct TilePushConstants {
    std::array<int32_t, 2> map_size{};
    std::array<uint8_t, 8> gap{};
    Mat4 projection{};
    std::array<float, 5> frames{};
};
static_assert(sizeof(TilePushConstants) == 100);
static_assert(offsetof(TilePushConstants, projection) == 16);
static_assert(offsetof(TilePushConstants, frames) == 80);

// The five tile picture strips as the layers of one array image (layer = kind − 1), so that
// the fragment stage samples one image whatever the kind. Each layer is padded to the largest
// strip; `scales` tells the geometry stage which share of its layer a strip covers.
struct TilePictures {
    std::shared_ptr<gpu::ImageView> view;
    std::vector<std::array<float, 2>> scales;
    OpaqueFrames opaque;        // the frames that hide what lies behind them
    // Per kind (index = `tile_id`): every texel opaque or fully transparent.
    std::array<bool, 6> binary_alpha{};
};

// The strips' shares of their layers as the geometry stage reads them (`TilePictureScales`,
// std140: one vec4 per kind, x and y used).
struct TilePictureScales {
    std::array<std::array<float, 4>, 5> scale{};
};
static_assert(sizeof(TilePictureScales) == 80);

// Draws the blocks in and around the window: once per frame the view's tiles are scanned into
// one point per position (torches behind, every other kind in front); a geometry stage makes
// each point a 32 by 32 pixel quad with its frame of the kind's picture strip, and a masked
// block shows only where the mask image holds mask cells. The blocks blend only if their
// pictures have partly transparent texels (the torches do). Each scan also notes the positions
// its blocks paint over with opaque texels (`opaque_cover`), which hides the walls behind them.
class TileLayer {
public:
    // Loads the five tile pictures and builds the pipelines; the view is the window's size in
    // whole tiles (rounded down) plus 3.
    TileLayer(const RenderContext& context, std::shared_ptr<gpu::ImageView> mask_view);

    // The view becomes (tiles_w + 3) × (tiles_h + 3) tiles, both arrays empty, and the
    // descriptor set shows `mask_view`.
    void resize(uint32_t tiles_w, uint32_t tiles_h, float window_width, float window_height,
                gpu::DescriptorSetAllocator& descriptor_set_allocator,
                std::shared_ptr<gpu::ImageView> mask_view);

    // Rewrites both arrays for the frame's visible area.
    void scan_pass(const VisibleArea& area, const TileMap& tiles);

    TilePushConstants push_constants(float window_width, float window_height) const;

    // Record the front tiles (every kind but torches), and the back tiles (torches).
    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const;
    void draw_back(gpu::MemoryAllocator& memory_allocator, float window_width,
                   float window_height, gpu::CommandBufferBuilder& builder) const;

    const TileInstances& instances() const { return instances_; }
    // The view positions this frame's blocks cover with opaque texels (set by `scan_pass`).
    const TileCover& opaque_cover() const { return cover_; }

private:
    void draw_points(const std::vector<TileVertex>& points,
                     const std::shared_ptr<gpu::GraphicsPipeline>& pipeline,
                     gpu::MemoryAllocator& memory_allocator,
                     float window_width, float window_height,
                     gpu::CommandBufferBuilder& builder) const;
    std::shared_ptr<gpu::DescriptorSet> create_descriptor_set(
        gpu::DescriptorSetAllocator& allocator, std::shared_ptr<gpu::ImageView> mask_view) const;

    std::shared_ptr<gpu::GraphicsPipeline> pipeline_;       // the front blocks
    std::shared_ptr<gpu::GraphicsPipeline> back_pipeline_;  // the torches
    std::shared_ptr<gpu::DescriptorSet> descriptor_set_;
    TilePictures pictures_;                           // kinds 1 to 5
    std::shared_ptr<gpu::Buffer> picture_scales_;    // uniform `TilePictureScales`
    std::shared_ptr<gpu::Sampler> sampler_;
    std::shared_ptr<gpu::Sampler> mask_sampler_;
    TileInstances instances_;
    TileCover cover_;
    VkViewport viewport_{};
};

// The tile stages' push constants for a view of `view_size` tiles whose first tile's corner
// lies at window pixel `view_offset`: a view point (x, y) in tiles lands on window pixel
// (offset.x + 32x, offset.y + 32y), taken to clip space; the scale applies first.
TilePushConstants tile_push_constants(TileViewSize view_size, WindowPixelPosition view_offset,
                                      float window_width, float window_height);

std::shared_ptr<gpu::GraphicsPipeline> create_tile_pipeline(
    const std::shared_ptr<gpu::Device>& device, std::shared_ptr<gpu::ShaderModule> vertex,
    std::shared_ptr<gpu::ShaderModule> geometry, std::shared_ptr<gpu::ShaderModule> fragment,
    const std::shared_ptr<gpu::RenderPass>& render_pass,
    const VkPipelineColorBlendAttachmentState& blend);

// For each kind in order, the picture of `TILE_TEXTURE_PATHS` (read as `load_texture` reads
// it, with its messages, and at least one column per frame of `TILE_FRAMES`) as one layer of
// an array image, its upload recorded on `builder`.
TilePictures load_tile_textures(
    const std::vector<uint32_t>& kinds, gpu::CommandBufferBuilder& builder,
    gpu::MemoryAllocator& memory_allocator);

}  // namespace duskmire
