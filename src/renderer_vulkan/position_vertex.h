#pragma once

#include <array>
#include <memory>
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

// Appends the rectangle from (u0, v0) to (u1, v1) of unit-quad coordinates as two triangles of
// a triangle list, the same two that the strip gives for the whole quad.
inline void append_rectangle(std::vector<PositionVertex>& triangles, float u0, float v0, float u1,
                             float v1) {
    triangles.insert(triangles.end(), {PositionVertex{{u0, v0}}, PositionVertex{{u1, v0}},
                                       PositionVertex{{u0, v1}}, PositionVertex{{u0, v1}},
                                       PositionVertex{{u1, v0}}, PositionVertex{{u1, v1}}});
}

// The vertex input of `PositionVertex`: one binding of stride 8 at per-vertex rate;
// `position` at location 0, R32G32_SFLOAT, offset 0.
inline std::vector<gpu::VertexBinding> position_vertex_bindings() {
    return {{0, sizeof(PositionVertex), VK_VERTEX_INPUT_RATE_VERTEX}};
}

inline std::vector<gpu::VertexAttribute> position_vertex_attributes() {
    return {{0, 0, VK_FORMAT_R32G32_SFLOAT, 0}};
}

// A pipeline that draws a picture over the unit quad (a four-vertex triangle strip of
// `PositionVertex` corners) with `blend`: the picture is the combined image sampler at binding 0
// of set 0, read by the fragment stage; `push_size` bytes of push constants at offset 0 for
// `push_stages`; subpass 0 of `render_pass`.
inline gpu::GraphicsPipelineDesc textured_quad_pipeline_desc(
    std::shared_ptr<gpu::ShaderModule> vertex, std::shared_ptr<gpu::ShaderModule> fragment,
    VkShaderStageFlags push_stages, uint32_t push_size,
    std::shared_ptr<gpu::RenderPass> render_pass,
    const VkPipelineColorBlendAttachmentState& blend = gpu::alpha_blending()) {
    gpu::GraphicsPipelineDesc desc;
    desc.stages = {{VK_SHADER_STAGE_VERTEX_BIT, std::move(vertex)},
                   {VK_SHADER_STAGE_FRAGMENT_BIT, std::move(fragment)}};
    desc.vertex_bindings = position_vertex_bindings();
    desc.vertex_attributes = position_vertex_attributes();
    desc.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    desc.blend = blend;
    desc.descriptor_sets = {{{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1,
                              VK_SHADER_STAGE_FRAGMENT_BIT}}};
    desc.push_constant_ranges = {{push_stages, 0, push_size}};
    desc.render_pass = std::move(render_pass);
    desc.subpass = 0;
    return desc;
}

}  // namespace duskmire
