#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/player.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/layers/player_animation.h"
#include "renderer_vulkan/projection.h"
#include "renderer_vulkan/render_context.h"

namespace duskmire {

inline constexpr const char* PLAYER_TEXTURE_PATH = "sprites/player-alt1.png";
// The character's quad in window pixels, whatever the sheet's frame size, and where the
// player's 48 by 92 box lies in it: the box covers the quad's pixels 40 to 88 across and 34 to
// 126 down.
inline constexpr float PLAYER_SPRITE_SIZE = 128.0f;
inline constexpr std::array<float, 2> PLAYER_BOX_IN_SPRITE{40.0f, 34.0f};

// The one point of the player layer: the sheet's column and row of the frame to draw.
struct PlayerVertex {
    uint32_t x_frame = 0;
    uint32_t y_frame = 0;
};
static_assert(sizeof(PlayerVertex) == 8);
static_assert(offsetof(PlayerVertex, x_frame) == 0 && offsetof(PlayerVertex, y_frame) == 4);

// The push constants of the player's geometry stage (`PushConstantData` in the shader).
struct PlayerPushConstants {
    Mat4 projection{};
    float x_frames = 0.0f;  // the sheet's columns
    float y_frames = 0.0f;  // the sheet's rows
    float flipped = 0.0f;   // 1 mirrors the frame: the character faces left
};
static_assert(sizeof(PlayerPushConstants) == 76);
static_assert(offsetof(PlayerPushConstants, x_frames) == 64 &&
              offsetof(PlayerPushConstants, y_frames) == 68 &&
              offsetof(PlayerPushConstants, flipped) == 72);

// Draws the player's character from the sprite sheet, after the torches and before the
// materials: one point per frame that a geometry stage makes the 128 by 128 pixel quad around
// the player's box, textured with the animation's frame and mirrored while the character faces
// left. Owns the `PlayerAnimation`, which the client advances once per tick. Main thread only.
class PlayerLayer {
public:
    explicit PlayerLayer(const RenderContext& context);

    // The tick's animation from the player's input and motion (after its physics step).
    void choose_animation(const Player& player);

    // The top-left corner of the player's box relative to the window's, in pixels; set by the
    // renderer every drawn frame.
    void set_screen_position(float x, float y) { screen_position_ = {x, y}; }
    // The renderer's new window size after a swapchain recreation.
    void set_viewport_size(float window_width, float window_height);

    PlayerPushConstants push_constants(float window_width, float window_height) const;

    // Records the character into the render pass that `builder` has begun.
    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const;

    const PlayerAnimation& animation() const { return animation_; }
    std::array<float, 2> screen_position() const { return screen_position_; }

private:
    std::shared_ptr<gpu::GraphicsPipeline> pipeline_;
    std::shared_ptr<gpu::DescriptorSet> descriptor_set_;  // holds the sheet and the sampler
    VkViewport viewport_{};
    std::array<float, 2> screen_position_{};
    PlayerAnimation animation_;
};

// Takes the unit quad onto the 128 by 128 window pixels from (x − 40, y − 34) for the box
// corner (x, y), in clip space: a translation times a scale.
Mat4 player_projection(std::array<float, 2> screen_position, float window_width,
                       float window_height);

}  // namespace duskmire
