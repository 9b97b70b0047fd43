/*
 * Records command buffers and works out their image barriers. Outside a render pass, copies are
 * recorded at once; inside one, commands are only queued, because the barriers for sampled images
 * must precede the pass and those images are known only at its end. end_render_pass then records
 * the barriers and replays the queue. build closes the recording and hands the handle, the images
 * and the held resources to a CommandBuffer, which gives the handle back to its pool when
 * destroyed.
 */
#include "renderer_vulkan/gpu/command_buffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/fatal.h"
#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

CommandPool::CommandPool(std::shared_ptr<Device> device, uint32_t queue_family)
    : device_(std::move(device)), queue_family_(queue_family) {
    VkCommandPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Lets a single command buffer be reset, which vkBeginCommandBuffer does implicitly when a
    // reused one is begun again. Without the flag, the buffers in free_ could not be recorded a
    // second time.
    info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    info.queueFamilyIndex = queue_family;
    check(vkCreateCommandPool(device_->handle(), &info, nullptr, &handle_),
          "Could not create a command pool");
}

// Destroying the pool frees its command buffers too, so those in free_ need no call of their own.
// Builders and command buffers share ownership of the pool, which keeps it alive while they hold a
// handle.
CommandPool::~CommandPool() { vkDestroyCommandPool(device_->handle(), handle_, nullptr); }

// Hands out the last entry of the free list, or allocates when the list is empty. A reused buffer
// still has its old contents until it is begun again.
VkCommandBuffer CommandPool::take() {
    if (!free_.empty()) {
        const VkCommandBuffer command_buffer = free_.back();
        free_.pop_back();
        return command_buffer;
    }
    VkCommandBufferAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    info.commandPool = handle_;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    VkCommandBuffer command_buffer = VK_NULL_HANDLE;
    check(vkAllocateCommandBuffers(device_->handle(), &info, &command_buffer),
          "Could not allocate a command buffer");
    return command_buffer;
}

CommandBufferAllocator::CommandBufferAllocator(std::shared_ptr<Device> device)
    : device_(std::move(device)) {}

const std::shared_ptr<CommandPool>& CommandBufferAllocator::pool(uint32_t queue_family) {
    // The first request for a family inserts a null pointer here, which the next line replaces
    // with a new pool.
    std::shared_ptr<CommandPool>& pool = pools_[queue_family];
    if (pool == nullptr) pool = std::make_shared<CommandPool>(device_, queue_family);
    return pool;
}

CommandBuffer::CommandBuffer(std::shared_ptr<CommandPool> pool, VkCommandBuffer handle,
                             std::vector<std::shared_ptr<Image>> images,
                             std::vector<std::shared_ptr<const void>> resources)
    : pool_(std::move(pool)),
      handle_(handle),
      images_(std::move(images)),
      resources_(std::move(resources)) {}

// The handle goes back for reuse, so the last reference must not be dropped while the GPU may
// still be executing the buffer.
CommandBuffer::~CommandBuffer() { pool_->give_back(handle_); }

CommandBufferBuilder::CommandBufferBuilder(CommandBufferAllocator& allocator,
                                           uint32_t queue_family, CommandBufferUsage usage)
    : CommandBufferBuilder(allocator.pool(queue_family), usage) {}

// The handle is taken through the member, as the parameter has already been moved from; pool_ must
// therefore be declared before handle_.
CommandBufferBuilder::CommandBufferBuilder(std::shared_ptr<CommandPool> pool,
                                           CommandBufferUsage usage)
    : pool_(std::move(pool)), handle_(pool_->take()) {
    VkCommandBufferBeginInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    info.flags = usage == CommandBufferUsage::OneTimeSubmit
                     ? VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT
                     : 0;
    check(vkBeginCommandBuffer(handle_, &info), "Could not begin a command buffer");
    recording_ = true;
}

// Handles a builder dropped without build. After build the CommandBuffer owns the handle, and
// returning it here as well would give it back twice. Ending is valid even with a pass open, since
// the Vulkan pass is not begun before end_render_pass.
CommandBufferBuilder::~CommandBufferBuilder() {
    if (!recording_) return;
    (void)vkEndCommandBuffer(handle_);
    pool_->give_back(handle_);
}

void CommandBufferBuilder::begin_render_pass(std::shared_ptr<Framebuffer> framebuffer,
                                             const VkClearColorValue& clear) {
    require_outside_pass("begin_render_pass");
    // A non-null framebuffer_ is what marks the builder as inside a pass.
    framebuffer_ = std::move(framebuffer);
    clear_ = clear;
}

void CommandBufferBuilder::end_render_pass() {
    require_inside_pass("end_render_pass");
    const std::shared_ptr<Image>& target = framebuffer_->attachment()->image();
    for (const DescriptorSet::SampledImage& sampled : pass_sampled_) {
        // An image used as the colour attachment cannot also be in the layout for sampling, so
        // this conflict is fatal.
        if (sampled.image == target) fatal("A render pass samples its own attachment");
        tracker_.use(sampled.image, ImageUse::sampled(sampled.stages), barriers_);
    }
    tracker_.use(target, ImageUse::color_attachment(), barriers_);
    // The collected barriers must be recorded before the pass begins, because layout changes of
    // the sampled images are not possible inside it.
    barriers_.record(handle_);

    VkClearValue clear_value{};
    clear_value.color = clear_;
    VkRenderPassBeginInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    info.renderPass = framebuffer_->render_pass()->handle();
    info.framebuffer = framebuffer_->handle();
    info.renderArea = {{0, 0}, framebuffer_->extent()};
    info.clearValueCount = 1;
    info.pClearValues = &clear_value;
    vkCmdBeginRenderPass(handle_, &info, VK_SUBPASS_CONTENTS_INLINE);
    // Nothing counts as bound at the start of a pass, so its first binds are always recorded.
    bound_.clear();
    for (const PassCommand& command : pass_commands_) replay(command);
    vkCmdEndRenderPass(handle_);

    hold(std::move(framebuffer_));
    framebuffer_ = nullptr;
    pass_commands_.clear();
    push_data_.clear();
    pass_sampled_.clear();
    pass_sets_.clear();
    // The next pass must bind its own pipeline before it binds sets, pushes constants or draws.
    pipeline_ = nullptr;
}

void CommandBufferBuilder::set_viewport(uint32_t first, const VkViewport& viewport) {
    require_inside_pass("set_viewport");
    pass_commands_.push_back(SetViewport{first, viewport});
}

void CommandBufferBuilder::set_scissor(uint32_t first, const VkRect2D& scissor) {
    require_inside_pass("set_scissor");
    pass_commands_.push_back(SetScissor{first, scissor});
}

void CommandBufferBuilder::bind_pipeline(std::shared_ptr<GraphicsPipeline> pipeline) {
    require_inside_pass("bind_pipeline");
    // The queue stores bare Vulkan handles. The objects behind them are held separately, and build
    // passes those references on, so they outlive the recording.
    pass_commands_.push_back(BindPipeline{pipeline->handle()});
    pipeline_ = pipeline;
    hold(std::move(pipeline));
}

void CommandBufferBuilder::bind_descriptor_set(uint32_t index, std::shared_ptr<DescriptorSet> set) {
    require_inside_pass("bind_descriptor_set");
    if (pipeline_ == nullptr) fatal("bind_descriptor_set: no pipeline bound");
    // The layout comes from the pipeline bound at this moment, which is why a pipeline has to be
    // bound first.
    pass_commands_.push_back(BindDescriptorSet{pipeline_->layout()->handle(), index, set->handle()});
    // A set bound again in the same pass (a text renderer's, once per text) adds no images.
    if (std::find(pass_sets_.begin(), pass_sets_.end(), set.get()) == pass_sets_.end()) {
        // Comparing addresses works because each set is held, so its address cannot be taken by
        // another set during the pass. Binding one set three times lists its images once.
        pass_sets_.push_back(set.get());
        for (const DescriptorSet::SampledImage& sampled : set->sampled_images()) {
            pass_sampled_.push_back(sampled);
        }
    }
    hold(std::move(set));
}

void CommandBufferBuilder::push_constant_bytes(uint32_t offset, std::span<const std::byte> bytes) {
    require_inside_pass("push_constants");
    if (pipeline_ == nullptr) fatal("push_constants: no pipeline bound");
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    // Vulkan requires the stages of every push constant range that overlaps these bytes, so they
    // are looked up in the layout.
    const VkShaderStageFlags stages = pipeline_->layout()->push_constant_stages(offset, size);
    // The bytes are copied, so the caller's data may go away. Their position is kept as an index
    // because push_data_ may move as it grows: after a first push of 64 bytes, a push of 16 gets
    // data_offset 64 and the store grows to 80. `offset` is the separate position within the
    // shader's constants.
    pass_commands_.push_back(
        PushConstants{pipeline_->layout()->handle(), stages, offset, size, push_data_.size()});
    push_data_.insert(push_data_.end(), bytes.begin(), bytes.end());
}

void CommandBufferBuilder::bind_vertex_buffer(uint32_t binding, std::shared_ptr<Buffer> buffer) {
    require_inside_pass("bind_vertex_buffer");
    pass_commands_.push_back(BindVertexBuffer{binding, buffer->handle()});
    hold(std::move(buffer));
}

void CommandBufferBuilder::draw(uint32_t vertex_count, uint32_t instance_count,
                                uint32_t first_vertex, uint32_t first_instance) {
    require_inside_pass("draw");
    if (pipeline_ == nullptr) fatal("draw: no pipeline bound");
    pass_commands_.push_back(Draw{vertex_count, instance_count, first_vertex, first_instance});
}

void CommandBufferBuilder::copy_buffer_to_image(std::shared_ptr<Buffer> source,
                                                std::shared_ptr<Image> destination) {
    require_outside_pass("copy_buffer_to_image");
    // The barrier has to come before the copy, which expects the image in the transfer destination
    // layout.
    tracker_.use(destination, ImageUse::transfer_destination(), barriers_);
    barriers_.record(handle_);
    VkBufferImageCopy region{};
    // Covers every array layer. The row length and image height stay 0, meaning tightly packed
    // data with one layer after another: 3 layers of 256 x 256 texels at 4 bytes need 786432 bytes
    // in the source.
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, destination->array_layers()};
    region.imageExtent = {destination->extent().width, destination->extent().height, 1};
    vkCmdCopyBufferToImage(handle_, source->handle(), destination->handle(),
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    // Only the buffer is held here; the image is among those the tracker passes on in build.
    hold(std::move(source));
}

void CommandBufferBuilder::copy_image_to_buffer(std::shared_ptr<Image> source,
                                                std::shared_ptr<Buffer> destination) {
    require_outside_pass("copy_image_to_buffer");
    tracker_.use(source, ImageUse::transfer_source(), barriers_);
    barriers_.record(handle_);
    VkBufferImageCopy region{};
    // Only the first array layer is read, whatever the number of layers in the image.
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {source->extent().width, source->extent().height, 1};
    vkCmdCopyImageToBuffer(handle_, source->handle(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                           destination->handle(), 1, &region);
    // The host reads the buffer once the submission's fence has signalled.
    VkBufferMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
    // A fence tells the host that the copy has finished but does not make its writes visible to
    // the host; this barrier does.
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.buffer = destination->handle();
    barrier.size = VK_WHOLE_SIZE;
    vkCmdPipelineBarrier(handle_, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0,
                         nullptr, 1, &barrier, 0, nullptr);
    hold(std::move(destination));
}

void CommandBufferBuilder::initialize_layouts(const std::vector<std::shared_ptr<Image>>& images) {
    require_outside_pass("initialize_layouts");
    ImageTracker::initialize(images, barriers_);
    barriers_.record(handle_);
    // The layout change goes through a static function, not this builder's tracker, so the images
    // are held explicitly.
    for (const std::shared_ptr<Image>& image : images) hold(image);
}

std::shared_ptr<CommandBuffer> CommandBufferBuilder::build() {
    require_outside_pass("build");
    // Closing barriers must go in while the buffer is still recording, so finish comes before
    // vkEndCommandBuffer.
    tracker_.finish(barriers_);
    barriers_.record(handle_);
    check(vkEndCommandBuffer(handle_), "Could not build a command buffer");
    // From here the destructor leaves the handle alone, and any further command or second build is
    // fatal.
    recording_ = false;
    return std::make_shared<CommandBuffer>(pool_, handle_, tracker_.images(), std::move(resources_));
}

void CommandBufferBuilder::require_recording(const char* command) const {
    if (!recording_) fatal(std::string(command) + ": the command buffer is already built");
}

void CommandBufferBuilder::require_inside_pass(const char* command) const {
    // Checked first, so that a command after build is reported as such and not as a missing pass.
    require_recording(command);
    if (framebuffer_ == nullptr) fatal(std::string(command) + ": not inside a render pass");
}

void CommandBufferBuilder::require_outside_pass(const char* command) const {
    require_recording(command);
    if (framebuffer_ != nullptr) fatal(std::string(command) + ": inside a render pass");
}

// Turns one queued command into its Vulkan call. Pipeline and set binds that BoundState finds
// unchanged are left out: two texts drawn with the same pipeline and set give one bind of each and
// two draws.
void CommandBufferBuilder::replay(const PassCommand& command) {
    if (const auto* c = std::get_if<SetViewport>(&command)) {
        vkCmdSetViewport(handle_, c->first, 1, &c->viewport);
    } else if (const auto* c = std::get_if<SetScissor>(&command)) {
        vkCmdSetScissor(handle_, c->first, 1, &c->scissor);
    } else if (const auto* c = std::get_if<BindPipeline>(&command)) {
        if (bound_.bind_pipeline(c->pipeline)) {
            vkCmdBindPipeline(handle_, VK_PIPELINE_BIND_POINT_GRAPHICS, c->pipeline);
        }
    } else if (const auto* c = std::get_if<BindDescriptorSet>(&command)) {
        if (bound_.bind_descriptor_set(c->layout, c->index, c->set)) {
            vkCmdBindDescriptorSets(handle_, VK_PIPELINE_BIND_POINT_GRAPHICS, c->layout,
                                    c->index, 1, &c->set, 0, nullptr);
        }
    } else if (const auto* c = std::get_if<PushConstants>(&command)) {
        // The pointer is formed only now, when no more bytes are added during the replay.
        vkCmdPushConstants(handle_, c->layout, c->stages, c->offset, c->size,
                           push_data_.data() + c->data_offset);
    } else if (const auto* c = std::get_if<BindVertexBuffer>(&command)) {
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(handle_, c->binding, 1, &c->buffer, &offset);
    } else if (const auto* c = std::get_if<Draw>(&command)) {
        vkCmdDraw(handle_, c->vertex_count, c->instance_count, c->first_vertex, c->first_instance);
    }
}

}  // namespace duskmire::gpu
