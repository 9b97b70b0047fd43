/*
 * Scans a picture's alpha bytes to decide whether its layer can be drawn without blending.
 */
#include "renderer_vulkan/picture_blending.h"

#include "renderer_vulkan/gpu/pipeline.h"

namespace duskmire {

// Alpha is the fourth byte of each texel, hence the start at 3 and the step of 4. A picture
// without texels passes.
bool has_binary_alpha(const Picture& picture) {
    for (size_t i = 3; i < picture.rgba.size(); i += 4) {
        if (picture.rgba[i] != 0 && picture.rgba[i] != 255) return false;
    }
    return true;
}

bool is_opaque(const Picture& picture) {
    for (size_t i = 3; i < picture.rgba.size(); i += 4) {
        if (picture.rgba[i] != 255) return false;
    }
    return true;
}

VkPipelineColorBlendAttachmentState blending_for(const Picture& picture) {
    return has_binary_alpha(picture) ? gpu::no_blending() : world_blending();
}

VkPipelineColorBlendAttachmentState world_blending() { return gpu::colour_blending(); }

}  // namespace duskmire
