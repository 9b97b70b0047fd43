/*
 * Keeps a text as glyph instances relative to its baseline start and adds the anchored window
 * position only when measuring or drawing, so a resized window needs no new layout.
 */
#include "renderer_vulkan/overlay/text_label.h"

#include <algorithm>

namespace duskmire {

// renderer_ is declared before glyphs_ and so is initialised first; the layout must go through the
// member, as the parameter is already moved from.
TextLabel::TextLabel(std::shared_ptr<const TextRenderer> renderer, std::string_view text,
                     int32_t x, int32_t y)
    : renderer_(std::move(renderer)), glyphs_(renderer_->layout(text)), x_(x), y_(y) {}

void TextLabel::set_text(std::string_view text) { glyphs_ = renderer_->layout(text); }

WindowRect TextLabel::bounds(float window_width, float window_height) const {
    // front() below needs at least one glyph.
    if (glyphs_.empty()) return {};
    const WindowPoint at = anchored_position(x_, y_, window_width, window_height);
    // A glyph's quad spans x from offset.x to offset.x + width, y from offset.y − height to
    // offset.y, relative to the text position.
    WindowRect rect{glyphs_.front().offset[0], glyphs_.front().offset[1],
                    glyphs_.front().offset[0], glyphs_.front().offset[1]};
    // Starting from a glyph's own point rather than (0, 0) keeps the text origin out of the box
    // when no quad reaches it.
    for (const GlyphInstance& glyph : glyphs_) {
        rect.left = std::min(rect.left, glyph.offset[0]);
        rect.top = std::min(rect.top, glyph.offset[1] - glyph.dimensions[1]);
        rect.right = std::max(rect.right, glyph.offset[0] + glyph.dimensions[0]);
        rect.bottom = std::max(rect.bottom, glyph.offset[1]);
    }
    // The box was relative to the text position until here.
    return {at.x + rect.left, at.y + rect.top, at.x + rect.right, at.y + rect.bottom};
}

void TextLabel::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                     float window_height, gpu::CommandBufferBuilder& builder) const {
    const WindowPoint at = anchored_position(x_, y_, window_width, window_height);
    renderer_->draw(memory_allocator, window_width, window_height, builder, glyphs_, at.x, at.y);
}

}  // namespace duskmire
