#pragma once

#include <memory>
#include <vector>

#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// A binary semaphore ordering one submission or presentation after another on the device.
class Semaphore {
public:
    explicit Semaphore(std::shared_ptr<Device> device);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    VkSemaphore handle() const { return handle_; }

private:
    std::shared_ptr<Device> device_;
    VkSemaphore handle_ = VK_NULL_HANDLE;
};

// A fence signalled by the device when a submission has completed.
class Fence {
public:
    explicit Fence(std::shared_ptr<Device> device);
    ~Fence();
    Fence(const Fence&) = delete;
    Fence& operator=(const Fence&) = delete;

    VkFence handle() const { return handle_; }

    // VK_SUCCESS once signalled, VK_NOT_READY before, or the failure.
    VkResult status() const;
    // Blocks until signalled (no time-out); VK_SUCCESS or the failure.
    VkResult wait() const;

private:
    std::shared_ptr<Device> device_;
    VkFence handle_ = VK_NULL_HANDLE;
};

// A submitted piece of work: its fence, and everything the work uses (command buffers, with
// them their buffers, images and pipelines, and semaphores), kept alive until it is done.
// Releasing a future waits for its fence.
class FenceFuture {
public:
    FenceFuture(std::shared_ptr<Fence> fence, std::vector<std::shared_ptr<const void>> in_use);
    ~FenceFuture();
    FenceFuture(FenceFuture&& other) noexcept = default;
    FenceFuture& operator=(FenceFuture&& other) noexcept;
    FenceFuture(const FenceFuture&) = delete;
    FenceFuture& operator=(const FenceFuture&) = delete;

    // Whether the fence has signalled; polls without blocking. A failed query (a lost device)
    // is fatal, naming the error.
    bool is_signaled() const;
    // Blocks until the work has completed; VK_SUCCESS or the failure.
    VkResult wait();

    // Keeps `resource` alive until the work is done.
    void hold(std::shared_ptr<const void> resource) { in_use_.push_back(std::move(resource)); }

private:
    void finish();

    std::shared_ptr<Fence> fence_;
    std::vector<std::shared_ptr<const void>> in_use_;
    bool done_ = false;
};

}  // namespace duskmire::gpu
