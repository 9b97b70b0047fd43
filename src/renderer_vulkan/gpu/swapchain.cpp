/*
 * Creates swapchains, replaces them at a new size and hands out their images. The raw handle lives
 * in a shared owner that the swapchain passes to each image wrapper, so an image still in use
 * keeps it alive after a replacement. Creation and acquisition return their failures, while
 * failing to list the images of a created swapchain is fatal. Each acquisition brings its own
 * semaphore; the ones signalled after drawing are stored per image.
 */
#include "renderer_vulkan/gpu/swapchain.h"

#include <cstdint>

#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

SwapchainHandle::SwapchainHandle(std::shared_ptr<Device> device, std::shared_ptr<Surface> surface,
                                 VkSwapchainKHR handle)
    : device_(std::move(device)), surface_(std::move(surface)), handle_(handle) {}

SwapchainHandle::~SwapchainHandle() { vkDestroySwapchainKHR(device_->handle(), handle_, nullptr); }

Expected<std::shared_ptr<Swapchain>> Swapchain::create(std::shared_ptr<Device> device,
                                                       std::shared_ptr<Surface> surface,
                                                       const SwapchainDesc& desc,
                                                       const Swapchain* old) {
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = surface->handle();
    info.minImageCount = desc.min_image_count;
    info.imageFormat = desc.format;
    info.imageColorSpace = desc.color_space;
    info.imageExtent = desc.extent;
    info.imageArrayLayers = 1;
    info.imageUsage = desc.usage;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = desc.pre_transform;
    info.compositeAlpha = desc.composite_alpha;
    info.presentMode = desc.present_mode;
    info.clipped = desc.clipped ? VK_TRUE : VK_FALSE;
    // Passing the old swapchain retires it but does not destroy it; its own owner still does that
    // once the last holder lets go.
    info.oldSwapchain = old == nullptr ? VK_NULL_HANDLE : old->handle();

    VkSwapchainKHR handle = VK_NULL_HANDLE;
    const VkResult result = vkCreateSwapchainKHR(device->handle(), &info, nullptr, &handle);
    if (result != VK_SUCCESS) return result;
    // The raw handle gets its owner straight away. Device and surface are copied here because the
    // next statement moves them.
    auto owner = std::make_shared<SwapchainHandle>(device, surface, handle);
    return std::make_shared<Swapchain>(std::move(device), std::move(surface), std::move(owner),
                                       desc);
}

Swapchain::Swapchain(std::shared_ptr<Device> device, std::shared_ptr<Surface> surface,
                     std::shared_ptr<SwapchainHandle> handle, const SwapchainDesc& desc)
    : device_(std::move(device)), surface_(std::move(surface)), handle_(std::move(handle)), desc_(desc) {
    uint32_t count = 0;
    check(vkGetSwapchainImagesKHR(device_->handle(), handle_->handle(), &count, nullptr),
          "Could not get the swapchain images");
    std::vector<VkImage> handles(count);
    check(vkGetSwapchainImagesKHR(device_->handle(), handle_->handle(), &count, handles.data()),
          "Could not get the swapchain images");
    const ImageDesc image_desc{desc_.format, desc_.extent, desc_.usage};
    for (uint32_t i = 0; i < count; ++i) {
        // Each image shares the swapchain's handle owner, since the images belong to the swapchain
        // and must not outlive it.
        images_.push_back(std::make_shared<Image>(device_, handles[i], image_desc,
                                                  VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, handle_));
        // Pushed in step with the images, so one index selects both an image and its semaphore.
        rendered_.push_back(std::make_shared<Semaphore>(device_));
    }
}

Expected<std::shared_ptr<Swapchain>> Swapchain::recreate(VkExtent2D extent) const {
    SwapchainDesc desc = desc_;
    desc.extent = extent;
    // Passing this swapchain as the old one lets the driver reuse its resources. This object stays
    // unchanged, and the caller swaps in the new one.
    return create(device_, surface_, desc, this);
}

Expected<Swapchain::Acquired> Swapchain::acquire_next_image() const {
    // The image index is unknown until the call returns, so the semaphore cannot be picked per
    // image and a new one is made each time.
    auto ready = std::make_shared<Semaphore>(device_);
    uint32_t index = 0;
    const VkResult result = vkAcquireNextImageKHR(device_->handle(), handle_->handle(), UINT64_MAX,
                                                  ready->handle(), VK_NULL_HANDLE, &index);
    // A suboptimal result has still acquired an image and will signal the semaphore, so both are
    // passed on with the flag set.
    if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR) return result;
    return Acquired{index, result == VK_SUBOPTIMAL_KHR, std::move(ready)};
}

}  // namespace duskmire::gpu
