#pragma once

// The overlay's elements: pictures and texts drawn over the finished scene, each at a position
// anchored to a corner of the window. Owned by the editor overlay; main thread only.

#include <cstdint>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/memory_allocator.h"

namespace duskmire {

// A position in window pixels, y down.
struct WindowPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

// A rectangle of window pixels, y down: the pixels whose centres lie in [left, right) ×
// [top, bottom). Empty when it has no width or no height.
struct WindowRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool empty() const { return !(left < right && top < bottom); }
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// An element's window position: each coordinate as it is when it is 0 or more, else measured
// back from the right (x) or bottom (y) edge of a `window_width` × `window_height` window.
constexpr WindowPoint anchored_position(int32_t x, int32_t y, float window_width,
                                        float window_height) {
    return {x >= 0 ? static_cast<float>(x) : static_cast<float>(x) + window_width,
            y >= 0 ? static_cast<float>(y) : static_cast<float>(y) + window_height};
}

class UiElement {
public:
    virtual ~UiElement() = default;
    // Records the element into the main render pass that `builder` is recording.
    virtual void draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                      float window_height, gpu::CommandBufferBuilder& builder) const = 0;
};

}  // namespace duskmire
