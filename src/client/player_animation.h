#pragma once

#include "engine/player.h"
#include "renderer_vulkan/vulkan_renderer.h"

namespace duskmire {

// Lets the renderer's player layer pick the tick's animation from the player's movement.
// The renderer has no player layer yet, so there is nothing to choose.
inline void choose_player_animation(VulkanRenderer& renderer, const Player& player) {
    (void)renderer, (void)player;
}

}  // namespace duskmire
