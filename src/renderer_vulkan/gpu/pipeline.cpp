/*
 * Builds Vulkan graphics pipelines from a GraphicsPipelineDesc. GraphicsPipeline::create first
 * makes the descriptor set layouts, then a PipelineLayout over them, and last the pipeline against
 * that layout and the description's render pass. Each raw handle passes into a shared object whose
 * destructor destroys it; the pipeline holds its layout, the layout holds its set layouts, and
 * both hold the device. The blend helpers supply the description's blend state and derive from
 * alpha_blending, so a change there reaches the other three.
 */
#include "renderer_vulkan/gpu/pipeline.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/fatal.h"
#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

// Alpha is weighted like colour: a source alpha of 0.5 over a destination alpha of 1 leaves 0.5 ×
// 0.5 + 1 × 0.5 = 0.75, so a translucent draw lowers the alpha of an opaque target.
VkPipelineColorBlendAttachmentState alpha_blending() {
    VkPipelineColorBlendAttachmentState blend{};
    blend.blendEnable = VK_TRUE;
    blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.alphaBlendOp = VK_BLEND_OP_ADD;
    blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                           VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    return blend;
}

// With blending off Vulkan ignores the factors but still applies the write mask. The mask
// inherited from alpha_blending is what lets the four channels through; a zeroed state would write
// nothing.
VkPipelineColorBlendAttachmentState no_blending() {
    VkPipelineColorBlendAttachmentState blend = alpha_blending();
    blend.blendEnable = VK_FALSE;
    return blend;
}

VkPipelineColorBlendAttachmentState multiply_blending() {
    VkPipelineColorBlendAttachmentState blend = alpha_blending();
    // The source is scaled by the destination and the destination term is dropped: 0.5 drawn over
    // 0.8 gives 0.5 × 0.8 + 0 = 0.4.
    blend.srcColorBlendFactor = VK_BLEND_FACTOR_DST_COLOR;
    blend.dstColorBlendFactor = VK_BLEND_FACTOR_ZERO;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    // MAX compares the unscaled values, so the two alpha factors above have no effect: alphas 0.3
    // and 0.7 give 0.7.
    blend.alphaBlendOp = VK_BLEND_OP_MAX;
    return blend;
}

VkPipelineColorBlendAttachmentState colour_blending() {
    VkPipelineColorBlendAttachmentState blend = alpha_blending();
    // Leaving A out of the mask keeps the stored alpha whatever the blend equation yields: a
    // source alpha of 0.5 over 1 leaves 1, not 0.75.
    blend.colorWriteMask =
        VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT;
    return blend;
}

std::shared_ptr<PipelineLayout> PipelineLayout::create(
    std::shared_ptr<Device> device, std::vector<std::shared_ptr<DescriptorSetLayout>> sets,
    std::vector<VkPushConstantRange> push_constant_ranges) {
    std::vector<VkDescriptorSetLayout> handles;
    // A layout's position in this list is the set number that shaders and bind calls use, so the
    // order of `sets` must be kept.
    for (const auto& set : sets) handles.push_back(set->handle());
    VkPipelineLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    info.setLayoutCount = static_cast<uint32_t>(handles.size());
    info.pSetLayouts = handles.data();
    info.pushConstantRangeCount = static_cast<uint32_t>(push_constant_ranges.size());
    info.pPushConstantRanges = push_constant_ranges.data();
    VkPipelineLayout handle = VK_NULL_HANDLE;
    check(vkCreatePipelineLayout(device->handle(), &info, nullptr, &handle),
          "Could not create a pipeline layout");
    // Vulkan reads the create info's arrays only during the call above, so the vectors can be
    // moved from now, but not earlier.
    return std::make_shared<PipelineLayout>(std::move(device), handle, std::move(sets),
                                            std::move(push_constant_ranges));
}

PipelineLayout::PipelineLayout(std::shared_ptr<Device> device, VkPipelineLayout handle,
                               std::vector<std::shared_ptr<DescriptorSetLayout>> sets,
                               std::vector<VkPushConstantRange> push_constant_ranges)
    : device_(std::move(device)),
      handle_(handle),
      sets_(std::move(sets)),
      push_constant_ranges_(std::move(push_constant_ranges)) {}

PipelineLayout::~PipelineLayout() { vkDestroyPipelineLayout(device_->handle(), handle_, nullptr); }

// Checks byte by byte, so ranges may overlap and a push may span several. With vertex stages on
// [0, 64) and fragment stages on [64, 80), offset 60 and size 8 touch both ranges and return both
// stages. A size of 0 returns no stages.
VkShaderStageFlags PipelineLayout::push_constant_stages(uint32_t offset, uint32_t size) const {
    VkShaderStageFlags stages = 0;
    for (uint32_t byte = offset; byte < offset + size; ++byte) {
        bool covered = false;
        for (const VkPushConstantRange& range : push_constant_ranges_) {
            if (byte >= range.offset && byte < range.offset + range.size) {
                stages |= range.stageFlags;
                covered = true;
            }
        }
        // One uncovered byte is enough to fail, even when the rest of the push lies inside a
        // range.
        if (!covered) fatal("Push constants outside the pipeline's ranges");
    }
    return stages;
}

std::shared_ptr<GraphicsPipeline> GraphicsPipeline::create(std::shared_ptr<Device> device,
                                                           const GraphicsPipelineDesc& desc) {
    std::vector<std::shared_ptr<DescriptorSetLayout>> sets;
    for (const std::vector<DescriptorBinding>& bindings : desc.descriptor_sets) {
        sets.push_back(DescriptorSetLayout::create(device, bindings));
    }
    std::shared_ptr<PipelineLayout> layout =
        PipelineLayout::create(device, std::move(sets), desc.push_constant_ranges);

    std::vector<VkPipelineShaderStageCreateInfo> stages;
    for (const ShaderStage& s : desc.stages) {
        VkPipelineShaderStageCreateInfo stage{};
        stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stage.stage = s.stage;
        stage.module = s.module->handle();
        // The entry point name is shared by all stages, so each module must export its function
        // under that name.
        stage.pName = ShaderModule::kEntryPoint;
        stages.push_back(stage);
    }

    // These vectors, like the state structs below, are referenced by pointer from the create info
    // and must stay alive and unresized until vkCreateGraphicsPipelines returns.
    std::vector<VkVertexInputBindingDescription> bindings;
    for (const VertexBinding& b : desc.vertex_bindings) {
        bindings.push_back({b.binding, b.stride, b.rate});
    }
    std::vector<VkVertexInputAttributeDescription> attributes;
    for (const VertexAttribute& a : desc.vertex_attributes) {
        attributes.push_back({a.location, a.binding, a.format, a.offset});
    }
    VkPipelineVertexInputStateCreateInfo vertex_input{};
    vertex_input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertex_input.vertexBindingDescriptionCount = static_cast<uint32_t>(bindings.size());
    vertex_input.pVertexBindingDescriptions = bindings.data();
    vertex_input.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
    vertex_input.pVertexAttributeDescriptions = attributes.data();

    VkPipelineInputAssemblyStateCreateInfo input_assembly{};

    input_assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    input_assembly.topology = desc.topology;
    input_assembly.primitiveRestartEnable = VK_FALSE;

    // The scissor covers any framebuffer: the largest extent the offset (0, 0) allows.
    const int32_t largest = std::numeric_limits<int32_t>::max();
    const VkRect2D scissor{{0, 0}, {static_cast<uint32_t>(largest), static_cast<uint32_t>(largest)}};
    // The viewport is dynamic, so pViewports stays null, yet its count must still be 1. The
    // scissor pointer is likewise ignored when the scissor is dynamic.
    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    viewport.pScissors = &scissor;

    VkPipelineRasterizationStateCreateInfo rasterization{};

    rasterization.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    rasterization.polygonMode = VK_POLYGON_MODE_FILL;
    rasterization.cullMode = VK_CULL_MODE_NONE;
    rasterization.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    // A line width other than 1 would need the device's wideLines feature.
    rasterization.lineWidth = 1.0f;

    VkPipelineMultisampleStateCreateInfo multisample{};

    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

    VkPipelineColorBlendStateCreateInfo blend{};

    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    // The count must equal the subpass's number of colour attachments, which is one in the passes
    // made by RenderPass::single_color.
    blend.attachmentCount = 1;
    blend.pAttachments = &desc.blend;
    std::copy(desc.blend_constants.begin(), desc.blend_constants.end(), blend.blendConstants);

    const std::array<VkDynamicState, 2> dynamic_states{VK_DYNAMIC_STATE_VIEWPORT,
                                                       VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    // The count selects a prefix of the array, so the viewport must stay first: 1 takes the
    // viewport alone and leaves the scissor fixed, 2 takes both.
    dynamic.dynamicStateCount = desc.dynamic_scissor ? 2 : 1;
    dynamic.pDynamicStates = dynamic_states.data();

    // pDepthStencilState stays null, which fits a subpass without a depth or stencil attachment.
    VkGraphicsPipelineCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = static_cast<uint32_t>(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertex_input;
    info.pInputAssemblyState = &input_assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &rasterization;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = layout->handle();
    info.renderPass = desc.render_pass->handle();
    info.subpass = desc.subpass;

    VkPipeline handle = VK_NULL_HANDLE;
    check(vkCreateGraphicsPipelines(device->handle(), VK_NULL_HANDLE, 1, &info, nullptr, &handle),
          "Could not create a graphics pipeline");
    // Shader modules and the render pass are not retained: Vulkan lets both be destroyed once the
    // pipeline exists. The layout is kept because binding descriptor sets and pushing constants
    // need it.
    return std::make_shared<GraphicsPipeline>(std::move(device), std::move(layout), handle);
}

GraphicsPipeline::GraphicsPipeline(std::shared_ptr<Device> device,
                                   std::shared_ptr<PipelineLayout> layout, VkPipeline handle)
    : device_(std::move(device)), layout_(std::move(layout)), handle_(handle) {}

// The body runs before the members are released, so the device is still alive here. Submitted work
// that uses the pipeline must have finished by then.
GraphicsPipeline::~GraphicsPipeline() { vkDestroyPipeline(device_->handle(), handle_, nullptr); }

}  // namespace duskmire::gpu
