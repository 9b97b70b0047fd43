#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/expected.h"
#include "renderer_vulkan/gpu/sync.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

class Swapchain;

// A semaphore that a submission waits for before the given stages.
struct SemaphoreWait {
    std::shared_ptr<Semaphore> semaphore;
    VkPipelineStageFlags stages = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
};

class Queue {
public:
    Queue(std::shared_ptr<Device> device, uint32_t family_index, uint32_t index = 0);

    VkQueue handle() const { return handle_; }
    uint32_t family_index() const { return family_index_; }
    const std::shared_ptr<Device>& device() const { return device_; }

    // Executes `command_buffers` in order once `waits` have signalled, then signals `signals`
    // and a new fence: flushes the work to the device and returns its future. Images that no
    // submission has used yet are first moved out of the undefined layout.
    Expected<FenceFuture> submit(const std::vector<std::shared_ptr<CommandBuffer>>& command_buffers,
                                 const std::vector<SemaphoreWait>& waits = {},
                                 const std::vector<std::shared_ptr<Semaphore>>& signals = {});

    // Presents image `image_index` of `swapchain` once `wait` has signalled. VK_SUCCESS,
    // VK_SUBOPTIMAL_KHR or the failure.
    VkResult present(const Swapchain& swapchain, uint32_t image_index, const Semaphore& wait);

    void wait_idle() const;

private:
    std::shared_ptr<Device> device_;
    uint32_t family_index_;
    VkQueue handle_ = VK_NULL_HANDLE;
};

// Submits `command_buffer` and blocks until it has completed; any failure is fatal, naming
// `step`.
void submit_and_wait(Queue& queue, std::shared_ptr<CommandBuffer> command_buffer,
                     std::string_view step);

}  // namespace duskmire::gpu
