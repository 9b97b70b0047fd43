#pragma once

#include <array>
#include <vector>

#include "renderer_vulkan/gpu/pipeline.h"

namespace duskmire {

// One corner of a unit quad, each coordinate 0 or 1. The layers that draw a textured
// rectangle use it both as the point to transform and as the texture coordinate.
struct PositionVertex {
    std::array<float, 2> position{};
};
static_assert(sizeof(PositionVertex) == 8);

// The four corners in the order drawn as a four-vertex triangle strip.
inline constexpr std::array<PositionVertex, 4> UNIT_QUAD_CORNERS{
    {{{0.0f, 0.0f}}, {{1.0f, 0.0f}}, {{0.0f, 1.0f}}, {{1.0f, 1.0f}}}};

// The vertex input of `PositionVertex`: one binding of stride 8 at per-vertex rate;
// `position` at location 0, R32G32_SFLOAT, offset 0.
inline std::vector<gpu::VertexBinding> position_vertex_bindings() {
    return {{0, sizeof(PositionVertex), VK_VERTEX_INPUT_RATE_VERTEX}};
}

inline std::vector<gpu::VertexAttribute> position_vertex_attributes() {
    return {{0, 0, VK_FORMAT_R32G32_SFLOAT, 0}};
}

}  // namespace duskmire
