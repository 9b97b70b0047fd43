#include "renderer_vulkan/overlay/text_label.h"

namespace duskmire {

TextLabel::TextLabel(std::shared_ptr<const TextRenderer> renderer, std::string_view text,
                     int32_t x, int32_t y)
    : renderer_(std::move(renderer)), glyphs_(renderer_->layout(text)), x_(x), y_(y) {}

void TextLabel::set_text(std::string_view text) { glyphs_ = renderer_->layout(text); }

void TextLabel::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                     float window_height, gpu::CommandBufferBuilder& builder) const {
    const WindowPoint at = anchored_position(x_, y_, window_width, window_height);
    renderer_->draw(memory_allocator, window_width, window_height, builder, glyphs_, at.x, at.y);
}

}  // namespace duskmire
