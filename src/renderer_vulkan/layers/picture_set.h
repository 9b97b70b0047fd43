#pragma once

// Descriptor set 0 of a layer that samples one picture (the backdrop, the wall strip, the
// player's sheet): binding 0 a sampler, binding 1 the picture as the one element of an image
// array, both read by the fragment stage. Main thread only.

#include <memory>
#include <vector>

#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/render_context.h"

namespace duskmire {

// The set's layout bindings.
std::vector<gpu::DescriptorBinding> picture_set_bindings();

// Uploads `picture` (submitted and waited for) and builds the set from the first set layout of
// `pipeline`, with a sampler of nearest filtering and repeat addressing. `what` names the
// picture in the message of a failed upload.
std::shared_ptr<gpu::DescriptorSet> create_picture_set(const RenderContext& context,
                                                       const gpu::GraphicsPipeline& pipeline,
                                                       const Picture& picture, const char* what);

}  // namespace duskmire
