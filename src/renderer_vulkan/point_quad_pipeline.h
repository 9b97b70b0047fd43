#pragma once

#include <memory>

#include "renderer_vulkan/gpu/pipeline.h"

namespace duskmire {

// What the pipelines that draw one point per quad have in common (tiles, walls, the player and
// glyphs): a vertex stage that passes each point on, a geometry stage that makes its quad, a
// fragment stage, a point list, `blend`, and subpass 0 of `render_pass`. The caller adds its
// vertex input, descriptor sets and push constants.
inline gpu::GraphicsPipelineDesc point_quad_pipeline_desc(
    std::shared_ptr<gpu::ShaderModule> vertex, std::shared_ptr<gpu::ShaderModule> geometry,
    std::shared_ptr<gpu::ShaderModule> fragment, std::shared_ptr<gpu::RenderPass> render_pass,
    const VkPipelineColorBlendAttachmentState& blend) {
    gpu::GraphicsPipelineDesc desc;
    desc.stages = {{VK_SHADER_STAGE_VERTEX_BIT, std::move(vertex)},
                   {VK_SHADER_STAGE_GEOMETRY_BIT, std::move(geometry)},
                   {VK_SHADER_STAGE_FRAGMENT_BIT, std::move(fragment)}};
    desc.topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    desc.blend = blend;
    desc.render_pass = std::move(render_pass);
    desc.subpass = 0;
    return desc;
}

}  // namespace duskmire
