/*
 * Builds two text renderers from one font file at different sizes and gives both to the editor
 * overlay, which does all the drawing.
 */
#include "renderer_vulkan/overlay/overlay_layer.h"

namespace duskmire {
namespace {

std::shared_ptr<const TextRenderer> text_renderer(const RenderContext& context, float size) {
    return std::make_shared<const TextRenderer>(context,
                                                load_glyph_set(FONT_PATH, context, size));
}

}  // namespace

// `large_font_` is declared before `editor_`, so it is ready when passed on; it is copied, not
// moved, because `large_font()` dereferences it later.
OverlayLayer::OverlayLayer(const RenderContext& context)
    : large_font_(text_renderer(context, LARGE_FONT_SIZE)),
      // The hint texts keep the small renderer alive.
      editor_(large_font_, text_renderer(context, SMALL_FONT_SIZE), context) {}

void OverlayLayer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                        float window_height, gpu::CommandBufferBuilder& builder) const {
    editor_.draw(memory_allocator, window_width, window_height, builder);
}

}  // namespace duskmire
