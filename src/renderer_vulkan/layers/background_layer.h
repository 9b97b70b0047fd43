#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/layers/tile_cover.h"
#include "renderer_vulkan/position_vertex.h"
#include "renderer_vulkan/projection.h"
#include "renderer_vulkan/render_context.h"

namespace duskmire {

// The backdrop picture and how much larger than the picture it is drawn.
inline constexpr const char* BACKGROUND_TEXTURE_PATH = "sprites/mountain-bg-1.png";
inline constexpr float BACKGROUND_SCALE = 5.0f;

// Draws the backdrop behind everything, first in the main pass: the picture fixed to the window
// (its top-left corner on the window's, each picture pixel 5 by 5 window pixels), whatever the
// camera does. Beyond five times the picture the clear colour shows. Its push constants are the
// one-member `PushConstantData`. Where the tile layer's opaque blocks cover a tile the backdrop
// is not drawn (`hide_behind`): the blocks replace every pixel there. Its quad is then drawn as
// the rectangles that stay visible, in the quad's own coordinates; nearest sampling of 5 × 5
// pixel texels gives every pixel the same texel. Main thread only.
class BackgroundLayer {
public:
    explicit BackgroundLayer(const RenderContext& context);

    // The renderer's new window size after a swapchain recreation.
    void set_viewport_size(float window_width, float window_height);

    // This frame's blocks: the backdrop is drawn only outside the tiles that `cover` marks,
    // the tile layer's view placed at the window pixel `view_offset`.
    void hide_behind(const TileCover& cover, WindowPixelPosition view_offset);

    // Records the picture's visible rectangles into the render pass that `builder` has begun.
    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const;

    uint32_t texture_width() const { return texture_width_; }
    uint32_t texture_height() const { return texture_height_; }
    // Two triangles per rectangle of unit-quad coordinates; the whole quad until `hide_behind`.
    const std::vector<PositionVertex>& drawn_triangles() const { return triangles_; }

private:
    std::shared_ptr<gpu::GraphicsPipeline> pipeline_;
    std::shared_ptr<gpu::DescriptorSet> descriptor_set_;  // holds the picture and the sampler
    VkViewport viewport_{};
    uint32_t texture_width_ = 0;
    uint32_t texture_height_ = 0;
    std::vector<PositionVertex> triangles_;
};

// Appends to `triangles` (cleared first) two triangles of unit-quad coordinates for each
// rectangle of the backdrop's `picture_width` × `picture_height` window pixels that lies in a
// tile that `cover` does not mark (the view placed at `view_offset`); rows of tiles with the
// same uncovered columns are merged.
void background_visible_triangles(const TileCover& cover, WindowPixelPosition view_offset,
                                  uint32_t picture_width, uint32_t picture_height,
                                  std::vector<PositionVertex>& triangles);

// Takes the unit quad onto window pixels 0 to 5 × the picture's size, in clip space:
// T(−1, −1) × S(2, 2) × S(5 × picture width / W, 5 × picture height / H).
Mat4 background_projection(uint32_t texture_width, uint32_t texture_height, float window_width,
                           float window_height);

}  // namespace duskmire
