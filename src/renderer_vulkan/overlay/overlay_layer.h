#pragma once

// The renderer's last layer: the editor overlay with its selection labels and key hints, over
// the finished and lit scene. Built last by the renderer's construction (it renders both glyph
// sets, then the hints' pictures); drawn untimed after the lighting. Main thread only.

#include <memory>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/overlay/editor.h"
#include "renderer_vulkan/render_context.h"
#include "renderer_vulkan/text/text_renderer.h"

namespace duskmire {

// Pixel sizes of the selection labels' font and of the hints' font.
inline constexpr float LARGE_FONT_SIZE = 64.0f;
inline constexpr float SMALL_FONT_SIZE = 16.0f;

// Draws the editor overlay. Every draw takes the current window size, so a resize needs nothing
// here: the hints anchored to the right and bottom edges follow them.
class OverlayLayer {
public:
    // Renders the 64-pixel and then the 16-pixel glyph set of `FONT_PATH` (fatal, naming the
    // path, when it cannot be read or holds no font), then builds the overlay.
    explicit OverlayLayer(const RenderContext& context);

    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const;

    EditorOverlay& editor() { return editor_; }
    const EditorOverlay& editor() const { return editor_; }
    const TextRenderer& large_font() const { return *large_font_; }

private:
    std::shared_ptr<const TextRenderer> large_font_;
    EditorOverlay editor_;
};

}  // namespace duskmire
