#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/material_chunks/material_chunks.h"
#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/sampler.h"
#include "renderer_vulkan/layers/material_texture_fill.h"
#include "renderer_vulkan/position_vertex.h"
#include "renderer_vulkan/projection.h"
#include "renderer_vulkan/render_context.h"
#include "renderer_vulkan/streamed_image.h"
#include "renderer_vulkan/visible_area.h"

namespace duskmire {

// The push constants of the material stages (`PushConstantData` in the shaders).
struct MaterialPushConstants {
    Mat4 projection{};
    int32_t is_for_tile_layer = 0;  // 1 when drawing into the mask image (each pass also has a
                                    // fragment stage of its own)
};
static_assert(sizeof(MaterialPushConstants) == 68);

// Shows the view's material cells: one texel per cell in the material image, rebuilt on the
// processor and uploaded every drawn frame, drawn as one quad on which a texel covers 4 by 4
// pixels. Drawn twice per frame: into the mask image, where mask cells stay opaque blue, and
// in the main pass, where they become transparent. Of the quad only the bands of rows that hold
// cells are drawn (as triangles of the same unit-quad coordinates): the fragment stage would
// discard every pixel of the rest, which is mostly sky and rock.
class MaterialLayer {
public:
    explicit MaterialLayer(const RenderContext& context);

    // A new staging buffer, image (opaque black until the next update), upload command and
    // descriptor set for a window of `window_width` × `window_height` pixels.
    void resize(float window_width, float window_height,
                gpu::DescriptorSetAllocator& descriptor_set_allocator,
                gpu::CommandBufferAllocator& command_buffer_allocator,
                gpu::MemoryAllocator& memory_allocator);

    // Fills the texture from the material chunks for the frame's visible area and uploads it;
    // returns once the image holds it.
    void update(const VisibleArea& area, const MaterialChunkMap& chunks);

    // Records the quad into the render pass that `builder` has begun.
    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder, bool is_for_tile_layer) const;

    MaterialTextureSize texture_size() const { return texture_size_; }
    // The triangles the draws send this frame: rectangles of unit-quad coordinates over the
    // bands of texel rows that hold cells (`material_span_triangles`), two triangles each.
    const std::vector<PositionVertex>& drawn_triangles() const { return triangles_; }
    WindowPixelPosition view_offset() const { return view_offset_; }
    // The world cell shown by texel (0, 0).
    WorldMaterialPosition origin() const { return origin_; }

private:
    std::shared_ptr<gpu::GraphicsPipeline> mask_pipeline_;  // into the mask image
    std::shared_ptr<gpu::GraphicsPipeline> pipeline_;       // in the main pass
    std::shared_ptr<gpu::DescriptorSet> descriptor_set_;
    WindowPixelPosition view_offset_;
    WorldMaterialPosition origin_;
    StreamedImage texture_;
    std::shared_ptr<gpu::Queue> queue_;
    std::shared_ptr<gpu::Sampler> sampler_;
    MaterialTextureSize texture_size_{1, 1};
    std::vector<MaterialRowSpan> spans_;       // one per texel row, set by `update`
    std::vector<PositionVertex> triangles_;    // built from `spans_` by `update`
    VkViewport viewport_{};
};

// Texel rows per band of `material_span_triangles`: 64 window pixels, the software rasteriser's
// tile height.
inline constexpr size_t MATERIAL_BAND_ROWS = 16;

// Appends to `triangles` (cleared first) two triangles of unit-quad coordinates for each
// rectangle that covers the texels of a `size` texture holding cells, given each row's span of
// them. The rows are cut into bands of `MATERIAL_BAND_ROWS`; a band's rectangle runs from its
// first to its last row with cells and spans the columns of all of them, and bands with the
// same columns whose rows meet are merged. Fewer, larger rectangles: every edge a triangle has
// inside the window leaves the 4 by 4 pixel blocks along it partly covered, which a software
// rasteriser shades once per triangle, so rectangles one texel row high cost far more than the
// transparent texels a band adds (discarded at once).
void material_span_triangles(std::span<const MaterialRowSpan> spans, MaterialTextureSize size,
                             std::vector<PositionVertex>& triangles);

// Takes the unit quad onto the 4 × `texture_size` pixels from the window pixel `view_offset`,
// in clip space (`unit_quad_projection`).
Mat4 material_projection(WindowPixelPosition view_offset, MaterialTextureSize texture_size,
                         float window_width, float window_height);

}  // namespace duskmire
