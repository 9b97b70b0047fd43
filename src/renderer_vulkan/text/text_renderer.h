#pragma once

// Text of one font size: laid out once into glyph points, drawn as often as needed. Two exist,
// built by the overlay at start-up (64 and 16 pixels) and held through shared handles by the
// overlay and its text labels until the renderer's layers are released. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/gpu/sampler.h"
#include "renderer_vulkan/projection.h"
#include "renderer_vulkan/push_constant_data.h"
#include "renderer_vulkan/render_context.h"
#include "renderer_vulkan/text/glyph_set.h"

namespace duskmire {

// One glyph of a laid-out text, the text pipeline's vertex (one point per glyph).
struct GlyphInstance {
    uint32_t glyph_index = 0;                // the glyph's image in the set (`texture_index`)
    std::array<float, 2> dimensions{};       // bitmap width and height in pixels
    std::array<float, 2> offset{};           // the quad's bottom-left corner relative to the
                                             // text position (x right, y down)
    friend bool operator==(const GlyphInstance&, const GlyphInstance&) = default;
};
static_assert(sizeof(GlyphInstance) == 20);
static_assert(offsetof(GlyphInstance, glyph_index) == 0 &&
              offsetof(GlyphInstance, dimensions) == 4 && offsetof(GlyphInstance, offset) == 12);

// One glyph as the shaper hands it over: its id and how far it moves the pen, in pixels.
struct ShapedGlyph {
    uint16_t glyph_id = 0;
    float advance = 0.0f;
};

// The glyphs of one cluster placed at `pen` (which each glyph's advance moves on), appended to
// `instances`. Fatal "N is missing as a glyph" for an id that `glyphs` lacks.
void place_glyphs(std::span<const ShapedGlyph> cluster, const GlyphMap& glyphs, float& pen,
                  std::vector<GlyphInstance>& instances);

// The text pipeline's projection for a text position at window pixel (x, y): a point (px, py)
// relative to it lands on window pixel (x + px, y + py), y down, taken to clip space.
Mat4 text_projection(float x, float y, float window_width, float window_height);

// Draws text of one glyph set: a geometry stage makes each glyph point a quad showing its own
// image, picked from an array of all the set's images by index, and the blending paints white
// text channel by channel (colour = coverage + destination × (1 − coverage)). Every draw takes
// the current window size, so nothing changes on a resize.
class TextRenderer {
public:
    // Builds the pipeline and binds the set's images from element 0 of the image array, the
    // remaining slots filled with the placeholder. Fatal when the set has more images than
    // the array holds.
    TextRenderer(const RenderContext& context, GlyphSet glyph_set);

    // Shapes `text` (Latin, left to right, the set's size, the shaper's default features) into
    // one instance per glyph in shaping order; only the advances move the pen. Fatal for a
    // glyph the set lacks.
    std::vector<GlyphInstance> layout(std::string_view text) const;

    // Records the drawing of `glyphs` with the text position (the start of the baseline) at
    // window pixel (x, y). The instances go into a fresh buffer on every draw.
    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder, std::span<const GlyphInstance> glyphs, float x,
              float y) const;

    const GlyphSet& glyph_set() const { return glyph_set_; }

private:
    std::shared_ptr<gpu::GraphicsPipeline> pipeline_;
    std::shared_ptr<gpu::DescriptorSet> descriptor_set_;
    GlyphSet glyph_set_;
};

}  // namespace duskmire
