#pragma once

#include "renderer_vulkan/gpu/vulkan.h"
#include "renderer_vulkan/load_texture.h"

namespace duskmire {

// Whether every texel of `picture` is fully opaque or fully transparent.
bool has_binary_alpha(const Picture& picture);

// Whether every texel of `picture` is fully opaque: a stage drawing it never discards, and
// without blending its draw writes every pixel it covers.
bool is_opaque(const Picture& picture);

// The blending of a world layer's pipeline (drawn in the main pass before the light) that
// draws `picture` with a fragment stage discarding its fully transparent texels: none when the
// alpha is binary, since alpha blending of an opaque texel gives the texel itself (colour and
// alpha alike) and a discarded one changes nothing, so the pixels are the same without reading
// the target; otherwise alpha blending of the colour only (`world_blending`).
VkPipelineColorBlendAttachmentState blending_for(const Picture& picture);

// Alpha blending for the world layers' partly transparent pictures and cells, of the colour
// only: the target's alpha stays the clear's 1 until the light, whose blending makes every
// alpha it covers 1 anyway, so the light may skip the pixels it would leave as they are.
VkPipelineColorBlendAttachmentState world_blending();

}  // namespace duskmire
