#pragma once

// A text laid out once by a text renderer and drawn at an anchored position (the start of its
// baseline). Made by the editor overlay, which lays its selection labels out again when the
// selection changes. Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "renderer_vulkan/overlay/ui_element.h"
#include "renderer_vulkan/text/text_renderer.h"

namespace duskmire {

class TextLabel final : public UiElement {
public:
    // `text` laid out by `renderer`, its baseline starting at the anchored (x, y).
    TextLabel(std::shared_ptr<const TextRenderer> renderer, std::string_view text, int32_t x,
              int32_t y);

    // Lays `text` out anew with the label's renderer; the old instances go.
    void set_text(std::string_view text);

    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const override;

    // The window pixels the glyphs' quads span together in a `window_width` × `window_height`
    // window; empty for a text without glyphs.
    WindowRect bounds(float window_width, float window_height) const;

    const std::vector<GlyphInstance>& glyphs() const { return glyphs_; }
    int32_t x() const { return x_; }
    int32_t y() const { return y_; }

private:
    std::shared_ptr<const TextRenderer> renderer_;
    std::vector<GlyphInstance> glyphs_;
    int32_t x_;
    int32_t y_;
};

}  // namespace duskmire
