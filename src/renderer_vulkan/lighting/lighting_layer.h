#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/fullness_map.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"
#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/sampler.h"
#include "renderer_vulkan/lighting/lightmap_screen.h"
#include "renderer_vulkan/projection.h"
#include "renderer_vulkan/push_constant_data.h"
#include "renderer_vulkan/render_context.h"
#include "renderer_vulkan/streamed_image.h"
#include "renderer_vulkan/visible_area.h"

namespace duskmire {

// The lighting stages' push constants are the plain `PushConstantData`: the projection of the
// unit quad onto the view's tiles (64 bytes, vertex stage).

// Texels of the uploaded part of the lightmap: the view's tiles times m each way. The
// lightmap's 10-tile margin is computed but stays on the processor.
struct LightUploadSize {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const LightUploadSize&, const LightUploadSize&) = default;
};

// Multiplies the light over everything drawn before it (background, walls, torches, player,
// materials, blocks), not over the overlay. Every drawn frame it moves the lightmap to the
// visible area, computes it on the pool, copies the view's part into a staging buffer and
// uploads it into an sRGB image, waiting for the upload; its draw is one quad over the view's
// tiles, sampled with linear filtering, whose colour the blending multiplies into the frame
// (full light leaves a pixel as it is, none makes it black, each channel on its own).
// Built by the renderer after the tile layer; main thread only.
class LightingLayer {
public:
    // `quality` is the client's `scale_index` (0 to 2: 1, 2 or 4 light cells per tile edge).
    // Starts with a 1 × 1 opaque black image, then resizes to the context's window.
    LightingLayer(const RenderContext& context, uint8_t quality);

    // A new lightmap, staging buffer, image (opaque black until the next update), upload
    // command and descriptor set for a window of `window_width` × `window_height` pixels.
    void resize(float window_width, float window_height,
                gpu::DescriptorSetAllocator& descriptor_set_allocator,
                gpu::CommandBufferAllocator& command_buffer_allocator,
                gpu::MemoryAllocator& memory_allocator);

    // Computes the lightmap for the frame's visible area and uploads the view's part; returns
    // once the image holds it. The maps are only read.
    void update(const VisibleArea& area, const TileMap& tiles, const WallMap& walls,
                const FullnessMap& fullness);

    // Records the quad into the render pass that `builder` has begun. The quad's corners live
    // in a buffer made once, so `memory_allocator` is not needed.
    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const;

    PushConstantData push_constants(float window_width, float window_height) const;

    const LightmapScreen& lightmap() const { return lightmap_; }
    LightUploadSize upload_size() const { return upload_size_; }
    WindowPixelPosition view_offset() const { return view_offset_; }
    WorldTilePosition view_origin() const { return view_origin_; }

private:
    std::shared_ptr<gpu::GraphicsPipeline> pipeline_;
    std::shared_ptr<gpu::DescriptorSet> descriptor_set_;
    WindowPixelPosition view_offset_;
    WorldTilePosition view_origin_;
    LightmapScreen lightmap_;
    LightUploadSize upload_size_{1, 1};
    StreamedImage texture_;  // the staging buffer, the lightmap image and its upload command
    std::shared_ptr<gpu::Queue> queue_;
    std::shared_ptr<gpu::Sampler> sampler_;
    std::shared_ptr<gpu::Buffer> quad_corners_;
    VkViewport viewport_{};
};

// The view in tiles that the lightmap covers for a window of `pixels` on one axis:
// ceil(pixels / 32) + 3, as the tile layer's view.
uint64_t lighting_view_tiles(float pixels);

// The part of `lightmap` that is uploaded: the view without the margin.
LightUploadSize light_upload_size(const LightmapScreen& lightmap);

// Writes the view's part of `lightmap` into `texels` (upload size, row-major): texel (column,
// row) shows cell (10·m + column, 10·m + row), bytes red, green, blue, then alpha 255.
void copy_light_upload(const LightmapScreen& lightmap, std::span<uint32_t> texels);

// Takes the unit quad onto the view's tiles: from the window pixel `view_offset`, 32 pixels
// per tile, with the lightmap's view size in tiles.
Mat4 lighting_projection(WindowPixelPosition view_offset, const LightmapScreen& lightmap,
                         float window_width, float window_height);

}  // namespace duskmire
