#pragma once

#include <cstdint>
#include <memory>

#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// A 2D image with one mip level and `array_layers` layers of the same extent.
struct ImageDesc {
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkExtent2D extent{};
    VkImageUsageFlags usage = 0;
    uint32_t array_layers = 1;
};

// The layout an image rests in between command buffers: what its usage most needs. Every
// command buffer finds its images in that layout and leaves them in it, which lets command
// buffers be recorded in any order and submitted any number of times.
VkImageLayout resting_layout_for(VkImageUsageFlags usage);

// An image that remembers its layout: its resting layout, and whether it has been moved out of
// the undefined layout it is born in (the first submission that uses it does that).
class Image {
public:
    // A device-local image with its own memory; fatal when the device refuses it.
    static std::shared_ptr<Image> create(MemoryAllocator& allocator, const ImageDesc& desc);

    // An image whose memory belongs to `owner` (a swapchain), which it keeps alive.
    Image(std::shared_ptr<Device> device, VkImage handle, const ImageDesc& desc,
          VkImageLayout resting_layout, std::shared_ptr<const void> owner);
    Image(std::shared_ptr<Device> device, VkImage handle, const ImageDesc& desc,
          std::unique_ptr<MemoryAllocation> memory);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    VkImage handle() const { return handle_; }
    VkFormat format() const { return desc_.format; }
    VkExtent2D extent() const { return desc_.extent; }
    VkImageUsageFlags usage() const { return desc_.usage; }
    uint32_t array_layers() const { return desc_.array_layers; }
    const std::shared_ptr<Device>& device() const { return device_; }

    VkImageLayout resting_layout() const { return resting_layout_; }
    // Whether a submission has moved the image into its resting layout yet.
    bool layout_initialized() const { return layout_initialized_; }
    void mark_layout_initialized() { layout_initialized_ = true; }

private:
    std::shared_ptr<Device> device_;
    VkImage handle_;
    ImageDesc desc_;
    VkImageLayout resting_layout_;
    bool layout_initialized_ = false;
    std::unique_ptr<MemoryAllocation> memory_;  // none for a swapchain's image
    std::shared_ptr<const void> owner_;
};

// A view of a whole image in the image's format: 2D for an image of one layer, a 2D array over
// every layer otherwise.
class ImageView {
public:
    // Fatal when the device refuses it.
    static std::shared_ptr<ImageView> create(std::shared_ptr<Image> image);

    ImageView(std::shared_ptr<Image> image, VkImageView handle);
    ~ImageView();
    ImageView(const ImageView&) = delete;
    ImageView& operator=(const ImageView&) = delete;

    VkImageView handle() const { return handle_; }
    const std::shared_ptr<Image>& image() const { return image_; }

private:
    std::shared_ptr<Image> image_;
    VkImageView handle_;
};

}  // namespace duskmire::gpu
