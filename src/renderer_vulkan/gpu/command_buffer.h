#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "renderer_vulkan/gpu/bound_state.h"
#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/framebuffer.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/image_tracker.h"
#include "renderer_vulkan/gpu/pipeline.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// The primary command buffers of one queue family. Released command buffers come back here
// and are reused. Command buffers hold their pool, so it outlives the allocator while any of
// them lives.
class CommandPool {
public:
    CommandPool(std::shared_ptr<Device> device, uint32_t queue_family);
    ~CommandPool();
    CommandPool(const CommandPool&) = delete;
    CommandPool& operator=(const CommandPool&) = delete;

    const std::shared_ptr<Device>& device() const { return device_; }
    uint32_t queue_family() const { return queue_family_; }

    // A command buffer ready to begin (beginning it resets it).
    VkCommandBuffer take();
    void give_back(VkCommandBuffer command_buffer) { free_.push_back(command_buffer); }

private:
    std::shared_ptr<Device> device_;
    uint32_t queue_family_;
    VkCommandPool handle_ = VK_NULL_HANDLE;
    std::vector<VkCommandBuffer> free_;
};

// Hands out primary command buffers, one pool per queue family. Main thread only.
class CommandBufferAllocator {
public:
    explicit CommandBufferAllocator(std::shared_ptr<Device> device);

    const std::shared_ptr<Device>& device() const { return device_; }
    const std::shared_ptr<CommandPool>& pool(uint32_t queue_family);

private:
    std::shared_ptr<Device> device_;
    std::map<uint32_t, std::shared_ptr<CommandPool>> pools_;
};

enum class CommandBufferUsage {
    OneTimeSubmit,   // submitted once
    MultipleSubmit,  // may be submitted again, never while a submission of it is pending
};

// A finished primary command buffer and everything it uses, kept alive with it.
class CommandBuffer {
public:
    CommandBuffer(std::shared_ptr<CommandPool> pool, VkCommandBuffer handle,
                  std::vector<std::shared_ptr<Image>> images,
                  std::vector<std::shared_ptr<const void>> resources);
    ~CommandBuffer();
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    VkCommandBuffer handle() const { return handle_; }
    const std::shared_ptr<CommandPool>& pool() const { return pool_; }
    // The images the buffer uses; each must be out of the undefined layout when it runs.
    const std::vector<std::shared_ptr<Image>>& images() const { return images_; }

private:
    std::shared_ptr<CommandPool> pool_;
    VkCommandBuffer handle_;
    std::vector<std::shared_ptr<Image>> images_;
    std::vector<std::shared_ptr<const void>> resources_;
};

// Records a primary command buffer and inserts every barrier its commands need: images move
// into the layout of each use (copy, colour attachment, sampled, presentation) and back to
// their resting layout at the end, so callers never record a barrier themselves.
//
// The commands of a render pass are collected until `end_render_pass`, so that the barriers
// for the images its descriptor sets sample can be recorded before the pass begins.
// Misuse (a draw outside a pass, a push without a pipeline, ...) is fatal, naming the command.
class CommandBufferBuilder {
public:
    CommandBufferBuilder(CommandBufferAllocator& allocator, uint32_t queue_family,
                         CommandBufferUsage usage);
    CommandBufferBuilder(std::shared_ptr<CommandPool> pool, CommandBufferUsage usage);
    ~CommandBufferBuilder();
    CommandBufferBuilder(const CommandBufferBuilder&) = delete;
    CommandBufferBuilder& operator=(const CommandBufferBuilder&) = delete;

    // Begins the render pass of `framebuffer` over the whole framebuffer, clearing its
    // attachment to `clear`, with inline contents.
    void begin_render_pass(std::shared_ptr<Framebuffer> framebuffer, const VkClearColorValue& clear);
    void end_render_pass();
    bool inside_render_pass() const { return framebuffer_ != nullptr; }

    void set_viewport(uint32_t first, const VkViewport& viewport);
    // For pipelines with a dynamic scissor.
    void set_scissor(uint32_t first, const VkRect2D& scissor);
    void bind_pipeline(std::shared_ptr<GraphicsPipeline> pipeline);
    // Binds `set` as set `index` of the bound pipeline's layout (graphics bind point).
    void bind_descriptor_set(uint32_t index, std::shared_ptr<DescriptorSet> set);
    void push_constant_bytes(uint32_t offset, std::span<const std::byte> bytes);
    template <class T>
    void push_constants(uint32_t offset, const T& data) {
        push_constant_bytes(offset, std::as_bytes(std::span<const T, 1>(&data, 1)));
    }
    void bind_vertex_buffer(uint32_t binding, std::shared_ptr<Buffer> buffer);
    void draw(uint32_t vertex_count, uint32_t instance_count = 1, uint32_t first_vertex = 0,
              uint32_t first_instance = 0);

    // The whole image, every layer, from a tightly packed buffer (layer after layer), starting
    // at offset 0.
    void copy_buffer_to_image(std::shared_ptr<Buffer> source, std::shared_ptr<Image> destination);
    // The whole image into a tightly packed buffer, readable by the host once the submission
    // has completed.
    void copy_image_to_buffer(std::shared_ptr<Image> source, std::shared_ptr<Buffer> destination);

    // Moves `images`, never used yet, from the undefined layout into their resting layouts.
    void initialize_layouts(const std::vector<std::shared_ptr<Image>>& images);

    // Finishes recording; the builder is spent afterwards.
    std::shared_ptr<CommandBuffer> build();

private:
    struct SetViewport { uint32_t first; VkViewport viewport; };
    struct SetScissor { uint32_t first; VkRect2D scissor; };
    struct BindPipeline { VkPipeline pipeline; };
    struct BindDescriptorSet { VkPipelineLayout layout; uint32_t index; VkDescriptorSet set; };
    struct PushConstants { VkPipelineLayout layout; VkShaderStageFlags stages; uint32_t offset;
                           uint32_t size; size_t data_offset; };
    struct BindVertexBuffer { uint32_t binding; VkBuffer buffer; };
    struct Draw { uint32_t vertex_count, instance_count, first_vertex, first_instance; };
    using PassCommand = std::variant<SetViewport, SetScissor, BindPipeline, BindDescriptorSet,
                                     PushConstants, BindVertexBuffer, Draw>;

    void require_recording(const char* command) const;
    void require_inside_pass(const char* command) const;
    void require_outside_pass(const char* command) const;
    void replay(const PassCommand& command);
    void hold(std::shared_ptr<const void> resource) { resources_.push_back(std::move(resource)); }

    std::shared_ptr<CommandPool> pool_;
    VkCommandBuffer handle_ = VK_NULL_HANDLE;
    bool recording_ = false;
    ImageTracker tracker_;
    BarrierBatch barriers_;
    std::vector<std::shared_ptr<const void>> resources_;

    // The render pass being collected.
    std::shared_ptr<Framebuffer> framebuffer_;
    VkClearColorValue clear_{};
    std::vector<PassCommand> pass_commands_;
    std::vector<std::byte> push_data_;
    std::vector<DescriptorSet::SampledImage> pass_sampled_;
    std::vector<const DescriptorSet*> pass_sets_;  // bound in the pass, their images added
    std::shared_ptr<GraphicsPipeline> pipeline_;
    BoundState bound_;  // while the pass is replayed
};

}  // namespace duskmire::gpu
