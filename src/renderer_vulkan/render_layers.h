#pragma once

#include <optional>

#include "renderer_vulkan/layers/background_layer.h"
#include "renderer_vulkan/layers/material_layer.h"
#include "renderer_vulkan/layers/player_layer.h"
#include "renderer_vulkan/layers/tile_layer.h"
#include "renderer_vulkan/layers/wall_layer.h"
#include "renderer_vulkan/lighting/lighting_layer.h"
#include "renderer_vulkan/overlay/overlay_layer.h"

namespace duskmire {

// The renderer's drawing layers, built in the order background, wall, player, material, tile,
// lighting, overlay, each from the renderer's `RenderContext`; `record_frame` draws them in the
// order background, wall, tile back, player, material, tile, light, overlay. Each joins here
// as it is written; until then its place in the frame stays empty (its timer still runs).
// Every present layer is made by the renderer's construction.
struct RenderLayers {
    std::optional<BackgroundLayer> background;
    std::optional<WallLayer> wall;
    std::optional<PlayerLayer> player;
    std::optional<MaterialLayer> material;
    std::optional<TileLayer> tile;
    std::optional<LightingLayer> lighting;
    std::optional<OverlayLayer> overlay;
};

}  // namespace duskmire
