#pragma once

#include "renderer_vulkan/gpu/vulkan.h"
#include "renderer_vulkan/load_texture.h"

namespace duskmire {

// Whether every texel of `picture` is fully opaque or fully transparent.
bool has_binary_alpha(const Picture& picture);

// The blending of a pipeline that draws `picture` with a fragment stage discarding its fully
// transparent texels: none when the alpha is binary, since alpha blending of an opaque texel
// gives the texel itself (colour and alpha alike) and a discarded one changes nothing, so the
// pixels are the same without reading the target; alpha blending otherwise.
VkPipelineColorBlendAttachmentState blending_for(const Picture& picture);

}  // namespace duskmire
