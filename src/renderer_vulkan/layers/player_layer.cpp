/*
 * Draws the player as a single point carrying a sheet column and row, which the geometry stage
 * expands into the sprite's quad. The animation state supplies the cell and the facing, while the
 * push constants place the sprite in the window. Pipeline, descriptor set and sheet are made once
 * in the constructor; a draw only reads the layer's state and records commands.
 */
#include "renderer_vulkan/layers/player_layer.h"

#include <span>

#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/layers/layer_draw.h"
#include "renderer_vulkan/layers/picture_set.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/picture_blending.h"
#include "renderer_vulkan/point_quad_pipeline.h"
#include "shaders/spirv.h"

namespace duskmire {

namespace {

std::shared_ptr<gpu::GraphicsPipeline> create_player_pipeline(
    const std::shared_ptr<gpu::Device>& device, const std::shared_ptr<gpu::RenderPass>& render_pass,
    const VkPipelineColorBlendAttachmentState& blend) {
    gpu::GraphicsPipelineDesc desc = point_quad_pipeline_desc(
        gpu::ShaderModule::create(device, shaders::player_layer_vert),
        gpu::ShaderModule::create(device, shaders::player_layer_geom),
        gpu::ShaderModule::create(device, shaders::player_layer_frag), render_pass, blend);
    // The vertex layout must follow `PlayerVertex`: two unsigned integers, read by the vertex
    // shader at locations 0 and 1.
    desc.vertex_bindings = {{0, sizeof(PlayerVertex), VK_VERTEX_INPUT_RATE_VERTEX}};
    desc.vertex_attributes = {
        {0, 0, VK_FORMAT_R32_UINT, offsetof(PlayerVertex, x_frame)},
        {1, 0, VK_FORMAT_R32_UINT, offsetof(PlayerVertex, y_frame)},
    };
    // The same bindings that `create_picture_set` writes, as it takes its layout from this
    // pipeline.
    desc.descriptor_sets = {picture_set_bindings()};
    desc.push_constant_ranges = {{VK_SHADER_STAGE_GEOMETRY_BIT, 0, sizeof(PlayerPushConstants)}};
    return gpu::GraphicsPipeline::create(device, desc);
}

}  // namespace

PlayerLayer::PlayerLayer(const RenderContext& context) {
    // The order matters: the picture decides the blending, the pipeline needs the blending, and
    // the descriptor set needs the pipeline's layout.
    const Picture sheet = read_picture(PLAYER_TEXTURE_PATH);
    pipeline_ = create_player_pipeline(context.device, context.render_pass, blending_for(sheet));
    descriptor_set_ = create_picture_set(context, *pipeline_, sheet, "the player's sheet");
    set_viewport_size(context.window_width, context.window_height);
}

void PlayerLayer::choose_animation(const Player& player) { animation_.choose(player); }

void PlayerLayer::set_viewport_size(float window_width, float window_height) {
    viewport_ = {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f};
}

// Maps the unit quad onto the sprite's square in clip space, where the window spans -1 to 1 on
// both axes. Both window sizes must be non-zero, as they are divisors.
Mat4 player_projection(std::array<float, 2> screen_position, float window_width,
                       float window_height) {
    const float sx = 2.0f / window_width;
    const float sy = 2.0f / window_height;
    // `screen_position` locates the player's box, so the box's offset inside the sprite is taken
    // off to reach the sprite's corner. In a window 800 pixels wide, a corner at pixel 400 gives
    // 400 * 0.0025 - 1 = 0, the centre.
    const Mat4 corner = mat4_translation((screen_position[0] - PLAYER_BOX_IN_SPRITE[0]) * sx - 1.0f,
                                         (screen_position[1] - PLAYER_BOX_IN_SPRITE[1]) * sy - 1.0f,
                                         0.0f);
    const Mat4 size = mat4_scale(PLAYER_SPRITE_SIZE * sx, PLAYER_SPRITE_SIZE * sy, 1.0f);
    return mat4_mul(corner, size);
}

// The last value is 0 when facing right and 1 when facing left.
PlayerPushConstants PlayerLayer::push_constants(float window_width, float window_height) const {
    return {player_projection(screen_position_, window_width, window_height),
            static_cast<float>(PLAYER_SHEET_COLUMNS), static_cast<float>(PLAYER_SHEET_ROWS),
            animation_.facing_right ? 0.0f : 1.0f};
}

void PlayerLayer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                       float window_height, gpu::CommandBufferBuilder& builder) const {
    // The third frame of Walk gives column 2, row 1. The span may point at this local because
    // `record_layer_draw` copies the vertex into a buffer before returning.
    const PlayerVertex point{animation_.sheet_column(), animation_.sheet_row()};
    record_layer_draw(builder, memory_allocator, viewport_, pipeline_, descriptor_set_,
                      push_constants(window_width, window_height),
                      std::span<const PlayerVertex>(&point, 1));
}

}  // namespace duskmire
