#pragma once

#include <cstddef>

#include "renderer_vulkan/projection.h"

namespace duskmire {

// The push-constant block of a pipeline whose only member is its projection (the block is
// named `PushConstantData` in the shaders, one range at offset 0). Layers with more members
// declare their own block with the same name in their module, `projection` first except
// where the grid layers put `map_size` before it, matching the std430-like push layout
// (mat4 with a matrix stride of 16 bytes).
struct PushConstantData {
    Mat4 projection{};
};
static_assert(sizeof(PushConstantData) == 64);
static_assert(offsetof(PushConstantData, projection) == 0);

}  // namespace duskmire
