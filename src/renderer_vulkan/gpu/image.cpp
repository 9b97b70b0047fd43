/*
 * Creates colour images and views of them, and settles which layout each image returns to between
 * command buffers. An image made here is created, given memory from the allocator and bound, in
 * that order; an image wrapped for another owner skips all of that. Views hold their image, and
 * images hold their device, so destruction runs from view to image to device.
 */
#include "renderer_vulkan/gpu/image.h"

#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

// The order of the tests is the priority: an image both rendered to and sampled rests in the
// shader-read layout, not the attachment one.
VkImageLayout resting_layout_for(VkImageUsageFlags usage) {
    if ((usage & VK_IMAGE_USAGE_SAMPLED_BIT) != 0) return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    if ((usage & VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) != 0) {
        return VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    }
    // The transfer tests compare the whole mask, so they match only images with that single usage.
    // Source and destination together fall through to the general layout.
    if (usage == VK_IMAGE_USAGE_TRANSFER_SRC_BIT) return VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    if (usage == VK_IMAGE_USAGE_TRANSFER_DST_BIT) return VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    return VK_IMAGE_LAYOUT_GENERAL;
}

std::shared_ptr<Image> Image::create(MemoryAllocator& allocator, const ImageDesc& desc) {
    const std::shared_ptr<Device>& device = allocator.device();
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = desc.format;
    info.extent = {desc.extent.width, desc.extent.height, 1};
    info.mipLevels = 1;
    info.arrayLayers = desc.array_layers;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = desc.usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // The contents start undefined; ImageTracker::initialize supplies the barrier that first moves
    // the image to its resting layout.
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImage handle = VK_NULL_HANDLE;
    check(vkCreateImage(device->handle(), &info, nullptr, &handle), "Could not create an image");

    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(device->handle(), handle, &requirements);
    std::unique_ptr<MemoryAllocation> allocation =
        allocator.allocate(requirements, MemoryUsage::DeviceOnly, false);
    check(vkBindImageMemory(device->handle(), handle, allocation->memory(), allocation->offset()),
          "Could not bind image memory");
    return std::make_shared<Image>(device, handle, desc, std::move(allocation));
}

// This form leaves `memory_` null, which tells the destructor that the handle belongs to `owner`.
Image::Image(std::shared_ptr<Device> device, VkImage handle, const ImageDesc& desc,
             VkImageLayout resting_layout, std::shared_ptr<const void> owner)
    : device_(std::move(device)),
      handle_(handle),
      desc_(desc),
      resting_layout_(resting_layout),
      owner_(std::move(owner)) {}

Image::Image(std::shared_ptr<Device> device, VkImage handle, const ImageDesc& desc,
             std::unique_ptr<MemoryAllocation> memory)
    : device_(std::move(device)),
      handle_(handle),
      desc_(desc),
      resting_layout_(resting_layout_for(desc.usage)),
      memory_(std::move(memory)) {}

Image::~Image() {
    // The image is destroyed in the body and its memory range is given back afterwards, when the
    // members go, so no live image sits on a range that can be reused.
    if (memory_ != nullptr) vkDestroyImage(device_->handle(), handle_, nullptr);
}

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<Image> image) {
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image->handle();
    // Read before `image` is moved into the view below. One layer gives a plain 2D view; three
    // layers give an array view over layers 0 to 2.
    const uint32_t layers = image->array_layers();
    info.viewType = layers == 1 ? VK_IMAGE_VIEW_TYPE_2D : VK_IMAGE_VIEW_TYPE_2D_ARRAY;
    info.format = image->format();
    info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, layers};
    VkImageView handle = VK_NULL_HANDLE;
    check(vkCreateImageView(image->device()->handle(), &info, nullptr, &handle),
          "Could not create an image view");
    return std::make_shared<ImageView>(std::move(image), handle);
}

ImageView::ImageView(std::shared_ptr<Image> image, VkImageView handle)
    : image_(std::move(image)), handle_(handle) {}

ImageView::~ImageView() { vkDestroyImageView(image_->device()->handle(), handle_, nullptr); }

}  // namespace duskmire::gpu
