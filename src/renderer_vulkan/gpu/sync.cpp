/*
 * Wraps semaphores and fences, and pairs a fence with the resources its submission uses. The
 * future keeps those resources until a wait on the fence returns; destroying or overwriting it
 * performs that wait if nobody has yet.
 */
#include "renderer_vulkan/gpu/sync.h"

#include <cstdint>

#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

Semaphore::Semaphore(std::shared_ptr<Device> device) : device_(std::move(device)) {
    VkSemaphoreCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    check(vkCreateSemaphore(device_->handle(), &info, nullptr, &handle_),
          "Could not create a semaphore");
}

Semaphore::~Semaphore() { vkDestroySemaphore(device_->handle(), handle_, nullptr); }

Fence::Fence(std::shared_ptr<Device> device) : device_(std::move(device)) {
    VkFenceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    check(vkCreateFence(device_->handle(), &info, nullptr, &handle_), "Could not create a fence");
}

Fence::~Fence() { vkDestroyFence(device_->handle(), handle_, nullptr); }

VkResult Fence::status() const { return vkGetFenceStatus(device_->handle(), handle_); }

VkResult Fence::wait() const {
    return vkWaitForFences(device_->handle(), 1, &handle_, VK_TRUE, UINT64_MAX);
}

FenceFuture::FenceFuture(std::shared_ptr<Fence> fence,
                         std::vector<std::shared_ptr<const void>> in_use)
    : fence_(std::move(fence)), in_use_(std::move(in_use)) {}

FenceFuture::~FenceFuture() { finish(); }

// The work held so far is waited for before its members are replaced; otherwise its resources
// could be freed while the device still uses them. The source is left with a null fence, so its
// destructor does not wait.
FenceFuture& FenceFuture::operator=(FenceFuture&& other) noexcept {
    if (this != &other) {
        finish();
        fence_ = std::move(other.fence_);
        in_use_ = std::move(other.in_use_);
        done_ = other.done_;
    }
    return *this;
}

// Polling changes nothing: after a true answer the resources remain held until a wait or
// destruction. A future without a fence counts as finished.
bool FenceFuture::is_signaled() const {
    if (done_ || fence_ == nullptr) return true;
    const VkResult status = fence_->status();
    if (status == VK_NOT_READY) return false;
    // VK_NOT_READY has been handled above, so only success or an error reaches this check.
    check(status, "Failed to query the fence of the previous frame");
    return true;
}

VkResult FenceFuture::wait() {
    if (done_ || fence_ == nullptr) return VK_SUCCESS;
    const VkResult result = fence_->wait();
    done_ = true;
    // Released only after the wait has returned. The done flag makes later calls return VK_SUCCESS
    // at once, even if this wait failed.
    in_use_.clear();
    return result;
}

void FenceFuture::finish() {
    // The result is dropped because the destructor and the move assignment have no way to return
    // it.
    if (fence_ != nullptr && !done_) (void)wait();
}

}  // namespace duskmire::gpu
