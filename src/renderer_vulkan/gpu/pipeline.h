#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/render_pass.h"
#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

struct ShaderStage {
    VkShaderStageFlagBits stage = VK_SHADER_STAGE_VERTEX_BIT;
    std::shared_ptr<ShaderModule> module;
};

struct VertexBinding {
    uint32_t binding = 0;
    uint32_t stride = 0;
    VkVertexInputRate rate = VK_VERTEX_INPUT_RATE_VERTEX;
};

struct VertexAttribute {
    uint32_t location = 0;
    uint32_t binding = 0;
    VkFormat format = VK_FORMAT_UNDEFINED;
    uint32_t offset = 0;
};

// Colour and alpha: source × source alpha + destination × (1 − source alpha).
VkPipelineColorBlendAttachmentState alpha_blending();
// The source replaces the destination.
VkPipelineColorBlendAttachmentState no_blending();
// Colour: source × destination; alpha: the larger of the two.
VkPipelineColorBlendAttachmentState multiply_blending();
// Colour as `alpha_blending`; the destination's alpha is left as it is (not written).
VkPipelineColorBlendAttachmentState colour_blending();

// A graphics pipeline: the given stages, vertex input and topology, one dynamic viewport, a
// scissor that covers the whole framebuffer (or, with `dynamic_scissor`, one set by the
// command buffer before each draw), filled polygons without culling, one sample, no
// depth or stencil test, and the given blending on the subpass's colour attachment.
struct GraphicsPipelineDesc {
    std::vector<ShaderStage> stages;
    std::vector<VertexBinding> vertex_bindings;
    std::vector<VertexAttribute> vertex_attributes;
    VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineColorBlendAttachmentState blend = alpha_blending();
    std::array<float, 4> blend_constants{};  // fixed; read by the constant-colour factors
    bool dynamic_scissor = false;
    std::vector<std::vector<DescriptorBinding>> descriptor_sets;  // set i's bindings
    std::vector<VkPushConstantRange> push_constant_ranges;
    std::shared_ptr<RenderPass> render_pass;
    uint32_t subpass = 0;
};

class PipelineLayout {
public:
    // Fatal when the device refuses it.
    static std::shared_ptr<PipelineLayout> create(
        std::shared_ptr<Device> device, std::vector<std::shared_ptr<DescriptorSetLayout>> sets,
        std::vector<VkPushConstantRange> push_constant_ranges);

    PipelineLayout(std::shared_ptr<Device> device, VkPipelineLayout handle,
                   std::vector<std::shared_ptr<DescriptorSetLayout>> sets,
                   std::vector<VkPushConstantRange> push_constant_ranges);
    ~PipelineLayout();
    PipelineLayout(const PipelineLayout&) = delete;
    PipelineLayout& operator=(const PipelineLayout&) = delete;

    VkPipelineLayout handle() const { return handle_; }
    const std::vector<std::shared_ptr<DescriptorSetLayout>>& set_layouts() const { return sets_; }
    // The stages of every push-constant range that overlaps [offset, offset + size): the
    // stages a push of those bytes must name. Fatal when a byte lies in no range.
    VkShaderStageFlags push_constant_stages(uint32_t offset, uint32_t size) const;

private:
    std::shared_ptr<Device> device_;
    VkPipelineLayout handle_;
    std::vector<std::shared_ptr<DescriptorSetLayout>> sets_;
    std::vector<VkPushConstantRange> push_constant_ranges_;
};

class GraphicsPipeline {
public:
    // Fatal when the device refuses it.
    static std::shared_ptr<GraphicsPipeline> create(std::shared_ptr<Device> device,
                                                    const GraphicsPipelineDesc& desc);

    GraphicsPipeline(std::shared_ptr<Device> device, std::shared_ptr<PipelineLayout> layout,
                     VkPipeline handle);
    ~GraphicsPipeline();
    GraphicsPipeline(const GraphicsPipeline&) = delete;
    GraphicsPipeline& operator=(const GraphicsPipeline&) = delete;

    VkPipeline handle() const { return handle_; }
    const std::shared_ptr<PipelineLayout>& layout() const { return layout_; }

private:
    std::shared_ptr<Device> device_;
    std::shared_ptr<PipelineLayout> layout_;
    VkPipeline handle_;
};

}  // namespace duskmire::gpu
