#pragma once

// A PNG picture drawn as a scaled quad at an anchored position (its top-left corner): the
// overlay's key and mouse hints. Made by the editor overlay at start-up, placed once right
// after, drawn every frame after the lighting. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/overlay/ui_element.h"
#include "renderer_vulkan/projection.h"
#include "renderer_vulkan/push_constant_data.h"
#include "renderer_vulkan/render_context.h"

namespace duskmire {

// The sprite stages' projection for a `width` × `height` picture with its top-left corner at
// window pixel (x, y), scaled by (scale_x, scale_y): the unit square's corner (u, v) lands on
// (x + u × width × scale_x, y + v × height × scale_y), taken to clip space.
Mat4 sprite_projection(WindowPoint at, uint32_t width, uint32_t height, float scale_x,
                       float scale_y, float window_width, float window_height);

// Draws its picture alpha-blended over the scene, with a pipeline and a descriptor set of its
// own. Position and scale are the overlay's to set.
class Sprite final : public UiElement {
public:
    // Reads and uploads the picture at `path` (waiting for the upload) and builds the pipeline;
    // at (0, 0) with scale 1. Fatal "Could not load texture file " + path (and the reason) when
    // the picture cannot be read, as `load_texture` reads it.
    Sprite(const RenderContext& context, const std::string& path);

    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const override;

    // The window pixels the picture covers in a `window_width` × `window_height` window.
    WindowRect bounds(float window_width, float window_height) const;

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // The anchored position of the picture's top-left corner and its scale.
    int32_t x = 0;
    int32_t y = 0;
    float scale_x = 1.0f;
    float scale_y = 1.0f;

private:
    std::shared_ptr<gpu::GraphicsPipeline> pipeline_;
    std::shared_ptr<gpu::DescriptorSet> descriptor_set_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

}  // namespace duskmire
