#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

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
#include "renderer_vulkan/texel_span.h"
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

// A rectangle of uploaded lightmap texels, columns [x0, x1) and rows [y0, y1).
struct LightTexelRect {
    uint32_t x0 = 0;
    uint32_t y0 = 0;
    uint32_t x1 = 0;
    uint32_t y1 = 0;
    friend bool operator==(const LightTexelRect&, const LightTexelRect&) = default;
};

// Multiplies the light over everything drawn before it (background, walls, torches, player,
// materials, blocks), not over the overlay. Every drawn frame it moves the lightmap to the
// visible area, computes it on the pool, copies the view's part into a staging buffer and
// uploads it into an sRGB image, waiting for the upload; its draw is one quad over the view's
// tiles, sampled with linear filtering, whose colour the blending multiplies into the frame
// (full light leaves a pixel as it is, none makes it black, each channel on its own).
// Where the filter reads only full light (open sky) the multiplication changes no pixel, so
// the quad is drawn only inside scissor rectangles around the rest: the same quad, so every
// pixel drawn gets the same sample. The world layers leave the target's alpha at the clear's
// 1 (`world_blending`), which is what the light's alpha maximum would give.
// Where the filter reads only black (deep underground) the light makes every pixel opaque
// black, so after the quad, whole blocks of such pixels are written opaque black without
// blending (`light_dark_blocks`): the same pixels, and a rasteriser that bins the window in
// blocks of that size (the software driver) drops everything drawn in a block that such a
// draw covers whole, so those pixels are shaded once instead of by every layer.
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

    // Records the quad into the render pass that `builder` has begun, once per rectangle of
    // `drawn_rects`, each under its scissor; nothing when the whole view has full light. The
    // quad's corners live in a buffer made once, so `memory_allocator` is not needed.
    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const;

    PushConstantData push_constants(float window_width, float window_height) const;

    // The texels whose pixels this frame's light may change, set by `update`.
    const std::vector<LightTexelRect>& drawn_rects() const { return drawn_rects_; }
    // The window's blocks that this frame's light turns black, set by `update`.
    const std::vector<VkRect2D>& dark_blocks() const { return dark_blocks_; }
    const LightmapScreen& lightmap() const { return lightmap_; }
    LightUploadSize upload_size() const { return upload_size_; }
    WindowPixelPosition view_offset() const { return view_offset_; }
    WorldTilePosition view_origin() const { return view_origin_; }

private:
    std::shared_ptr<gpu::GraphicsPipeline> pipeline_;
    std::shared_ptr<gpu::GraphicsPipeline> dark_pipeline_;  // opaque black under a scissor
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
    std::vector<TexelSpan> row_spans_;  // per uploaded row: its texels without full light
    std::vector<LightTexelRect> drawn_rects_;
    std::vector<uint8_t> black_texels_;  // per uploaded texel: 1 where its light is black
    std::vector<VkRect2D> dark_blocks_;
};

// The view in tiles that the lightmap covers for a window of `pixels` on one axis:
// ceil(pixels / 32) + 3, as the tile layer's view.
uint64_t lighting_view_tiles(float pixels);

// The part of `lightmap` that is uploaded: the view without the margin.
LightUploadSize light_upload_size(const LightmapScreen& lightmap);

// Writes the view's part of `lightmap` into `texels` (upload size, row-major): texel (column,
// row) shows cell (10·m + column, 10·m + row), bytes red, green, blue, then alpha 255. When
// `spans` is not empty (one per row), each row's span of texels that are not full light
// (255, 255, 255) is written there. When `black` is not empty (one per texel), it gets 1 for
// each texel without light (0, 0, 0) and 0 for the others.
void copy_light_upload(const LightmapScreen& lightmap, std::span<uint32_t> texels,
                       std::span<TexelSpan> spans = {}, std::span<uint8_t> black = {});

// The side in pixels of the blocks that `light_dark_blocks` finds: the software rasteriser's
// tile, whose earlier draws it drops when an opaque draw covers it whole.
inline constexpr uint32_t LIGHT_DARK_BLOCK_PIXELS = 64;

// The window's blocks of LIGHT_DARK_BLOCK_PIXELS × LIGHT_DARK_BLOCK_PIXELS pixels, on the
// window's grid of such blocks and wholly inside it, where the quad lies over every pixel and
// the linear filter reads only black texels (`black`, one per texel of the `size` upload, 1
// for black): each pixel over texel (c, r) reads texels c − 1 to c + 1 of rows r − 1 to r + 1,
// wrapping around the edges. The quad lies at `view_offset`, `texel_pixels` pixels a texel.
// Each row of blocks gives its longest run of such blocks; rows with the same run are merged.
// `rects` is cleared first.
void light_dark_blocks(std::span<const uint8_t> black, LightUploadSize size,
                       WindowPixelPosition view_offset, uint64_t texel_pixels,
                       float window_width, float window_height, std::vector<VkRect2D>& rects);

// The texels of a `width`-wide upload whose pixels the light may change, from each row's span
// of texels without full light: the linear filter reads, for a pixel over texel (c, r), texels
// c − 1 to c + 1 of rows r − 1 to r + 1, wrapping around the edges (repeat addressing). Rows
// with equal columns are merged; rows without any are left out. `rects` is cleared first.
void light_draw_rects(std::span<const TexelSpan> spans, uint32_t width,
                      std::vector<LightTexelRect>& rects);

// Window pixels per light cell edge (a tile's pixels over the lightmap's multiplier).
uint64_t light_cell_pixels(const LightmapScreen& lightmap);

// The window pixels of `rect` as a scissor, the quad placed at `view_offset` with
// `texel_pixels` pixels per texel, cut to the window; none when nothing of it is in the window.
std::optional<VkRect2D> light_scissor(const LightTexelRect& rect, WindowPixelPosition view_offset,
                                      uint64_t texel_pixels, float window_width,
                                      float window_height);

// Takes the unit quad onto the view's tiles: from the window pixel `view_offset`, 32 pixels
// per tile, with the lightmap's view size in tiles.
Mat4 lighting_projection(WindowPixelPosition view_offset, const LightmapScreen& lightmap,
                         float window_width, float window_height);

}  // namespace duskmire
