/*
 * Submits command buffers to a Vulkan queue and presents swapchain images. A submission first
 * looks for images whose layout was never initialized and, if there are some, puts a command
 * buffer that initializes them ahead of the caller's. The returned future receives the fence
 * together with references to the command buffers and semaphores involved. submit_and_wait wraps
 * this for callers that need the result at once.
 */
#include "renderer_vulkan/gpu/queue.h"

#include <algorithm>
#include <string>

#include "renderer_vulkan/gpu/result.h"
#include "renderer_vulkan/gpu/swapchain.h"

namespace duskmire::gpu {

namespace {

// The images of `command_buffers` that no submission has used yet, each once.
std::vector<std::shared_ptr<Image>> uninitialized_images(
    const std::vector<std::shared_ptr<CommandBuffer>>& command_buffers) {
    std::vector<std::shared_ptr<Image>> images;
    for (const auto& command_buffer : command_buffers) {
        for (const std::shared_ptr<Image>& image : command_buffer->images()) {
            // An image used by several command buffers must be listed once, or its layout would be
            // initialized twice.
            if (!image->layout_initialized() &&
                std::find(images.begin(), images.end(), image) == images.end()) {
                images.push_back(image);
            }
        }
    }
    return images;
}

}  // namespace

Queue::Queue(std::shared_ptr<Device> device, uint32_t family_index, uint32_t index)
    : device_(std::move(device)), family_index_(family_index) {
    // The queue belongs to the device and is only looked up, so it needs no destroy call. The
    // device must have been created with this family and index.
    vkGetDeviceQueue(device_->handle(), family_index, index, &handle_);
}

Expected<FenceFuture> Queue::submit(
    const std::vector<std::shared_ptr<CommandBuffer>>& command_buffers,
    const std::vector<SemaphoreWait>& waits,
    const std::vector<std::shared_ptr<Semaphore>>& signals) {
    std::vector<std::shared_ptr<CommandBuffer>> all;
    const std::vector<std::shared_ptr<Image>> fresh = uninitialized_images(command_buffers);
    if (!fresh.empty()) {
        // front() is valid here because a fresh image can only come from a command buffer in the
        // list. Using that buffer's pool also gives the prelude the same queue family.
        CommandBufferBuilder prelude(command_buffers.front()->pool(),
                                     CommandBufferUsage::OneTimeSubmit);
        prelude.initialize_layouts(fresh);
        all.push_back(prelude.build());
    }
    all.insert(all.end(), command_buffers.begin(), command_buffers.end());

    std::vector<VkCommandBuffer> handles;
    // Type-erased references let one list hold command buffers and semaphores alike. The prelude
    // is among them; otherwise its last reference would go when this function returns, while the
    // device may still be executing it.
    std::vector<std::shared_ptr<const void>> in_use;
    for (const auto& command_buffer : all) {
        handles.push_back(command_buffer->handle());
        in_use.push_back(command_buffer);
    }
    std::vector<VkSemaphore> wait_handles;
    std::vector<VkPipelineStageFlags> wait_stages;
    for (const SemaphoreWait& wait : waits) {
        wait_handles.push_back(wait.semaphore->handle());
        // Entry i of the stages belongs to entry i of the handles, so both vectors must grow
        // together.
        wait_stages.push_back(wait.stages);
        in_use.push_back(wait.semaphore);
    }
    std::vector<VkSemaphore> signal_handles;
    for (const auto& signal : signals) {
        signal_handles.push_back(signal->handle());
        in_use.push_back(signal);
    }

    VkSubmitInfo info{};

    info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    info.waitSemaphoreCount = static_cast<uint32_t>(wait_handles.size());
    info.pWaitSemaphores = wait_handles.data();
    info.pWaitDstStageMask = wait_stages.data();
    info.commandBufferCount = static_cast<uint32_t>(handles.size());
    info.pCommandBuffers = handles.data();
    info.signalSemaphoreCount = static_cast<uint32_t>(signal_handles.size());
    info.pSignalSemaphores = signal_handles.data();

    auto fence = std::make_shared<Fence>(device_);
    const VkResult result = vkQueueSubmit(handle_, 1, &info, fence->handle());
    if (result != VK_SUCCESS) return result;
    // Marked only after a successful submit: on failure the prelude never ran, and the next
    // submission must initialize these images again. It need not wait for completion, since the
    // layout change is already queued ahead of later submissions.
    for (const std::shared_ptr<Image>& image : fresh) image->mark_layout_initialized();
    return FenceFuture(std::move(fence), std::move(in_use));
}

VkResult Queue::present(const Swapchain& swapchain, uint32_t image_index, const Semaphore& wait) {
    const VkSemaphore wait_handle = wait.handle();
    const VkSwapchainKHR swapchain_handle = swapchain.handle();
    VkPresentInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &wait_handle;
    info.swapchainCount = 1;
    info.pSwapchains = &swapchain_handle;
    info.pImageIndices = &image_index;
    // pResults stays null because, with a single swapchain, the return value already carries its
    // result.
    return vkQueuePresentKHR(handle_, &info);
}

void Queue::wait_idle() const { (void)vkQueueWaitIdle(handle_); }

void submit_and_wait(Queue& queue, std::shared_ptr<CommandBuffer> command_buffer,
                     std::string_view step) {
    Expected<FenceFuture> future = queue.submit({std::move(command_buffer)});
    // A failed submit yields no future, so this check must come before `future` is dereferenced.
    // The second check covers a failure while waiting.
    check(future.error(), step);
    check(future->wait(), step);
}

}  // namespace duskmire::gpu
