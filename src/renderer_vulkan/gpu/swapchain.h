#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/expected.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/surface.h"
#include "renderer_vulkan/gpu/sync.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// Everything a swapchain is made with: one array layer, exclusive sharing, never full-screen
// exclusive.
struct SwapchainDesc {
    uint32_t min_image_count = 2;
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkColorSpaceKHR color_space = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    VkExtent2D extent{};
    VkImageUsageFlags usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    VkSurfaceTransformFlagBitsKHR pre_transform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    VkCompositeAlphaFlagBitsKHR composite_alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    VkPresentModeKHR present_mode = VK_PRESENT_MODE_FIFO_KHR;
    bool clipped = true;
};

// The VkSwapchainKHR itself, held by the swapchain and by each of its images, so it goes
// with the last of them; it holds the surface.
class SwapchainHandle {
public:
    SwapchainHandle(std::shared_ptr<Device> device, std::shared_ptr<Surface> surface,
                    VkSwapchainKHR handle);
    ~SwapchainHandle();
    SwapchainHandle(const SwapchainHandle&) = delete;
    SwapchainHandle& operator=(const SwapchainHandle&) = delete;

    VkSwapchainKHR handle() const { return handle_; }

private:
    std::shared_ptr<Device> device_;
    std::shared_ptr<Surface> surface_;
    VkSwapchainKHR handle_;
};

// A swapchain and its images. Images rest in the presentation layout; a frame's command
// buffer moves its image into the attachment layout and back.
class Swapchain {
public:
    struct Acquired {
        uint32_t image_index = 0;
        bool suboptimal = false;
        // Signalled once the image may be drawn into.
        std::shared_ptr<Semaphore> ready;
    };

    // The failure is the caller's to report.
    static Expected<std::shared_ptr<Swapchain>> create(std::shared_ptr<Device> device,
                                                       std::shared_ptr<Surface> surface,
                                                       const SwapchainDesc& desc,
                                                       const Swapchain* old = nullptr);

    Swapchain(std::shared_ptr<Device> device, std::shared_ptr<Surface> surface,
              std::shared_ptr<SwapchainHandle> handle, const SwapchainDesc& desc);

    // A swapchain with the same settings and `extent`, replacing this one.
    Expected<std::shared_ptr<Swapchain>> recreate(VkExtent2D extent) const;

    VkSwapchainKHR handle() const { return handle_->handle(); }
    const SwapchainDesc& desc() const { return desc_; }
    const std::shared_ptr<Surface>& surface() const { return surface_; }
    const std::vector<std::shared_ptr<Image>>& images() const { return images_; }

    // The next image, without a time-out. VK_ERROR_OUT_OF_DATE_KHR and other failures are the
    // caller's to handle.
    Expected<Acquired> acquire_next_image() const;

    // The semaphore that the frame drawing into image `image_index` signals and its
    // presentation waits for. One per image: once an image is acquired again, its previous
    // presentation (the semaphore's last wait) is over.
    const std::shared_ptr<Semaphore>& rendered(uint32_t image_index) const {
        return rendered_[image_index];
    }

private:
    std::shared_ptr<Device> device_;
    std::shared_ptr<Surface> surface_;
    std::shared_ptr<SwapchainHandle> handle_;
    SwapchainDesc desc_;
    std::vector<std::shared_ptr<Image>> images_;
    std::vector<std::shared_ptr<Semaphore>> rendered_;
};

}  // namespace duskmire::gpu
