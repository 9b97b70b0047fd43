/*
 * Creates a Vulkan buffer, gives it memory from the allocator and exposes that memory to the host
 * where it is mapped. The buffer owns both the handle and its allocation, and releases them
 * together.
 */
#include "renderer_vulkan/gpu/buffer.h"

#include <algorithm>

#include "platform/fatal.h"
#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

std::shared_ptr<Buffer> Buffer::create(MemoryAllocator& allocator, VkDeviceSize size,
                                       VkBufferUsageFlags usage, MemoryUsage memory) {
    const std::shared_ptr<Device>& device = allocator.device();
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    // Vulkan has no empty buffers; an empty one still gets one byte.
    info.size = std::max<VkDeviceSize>(size, 1);
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer handle = VK_NULL_HANDLE;
    check(vkCreateBuffer(device->handle(), &info, nullptr, &handle), "Could not create a buffer");

    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(device->handle(), handle, &requirements);
    // The memory needs are known only once the buffer exists, so creation, query, allocation and
    // binding must keep this order.
    std::unique_ptr<MemoryAllocation> allocation = allocator.allocate(requirements, memory, true);
    check(vkBindBufferMemory(device->handle(), handle, allocation->memory(), allocation->offset()),
          "Could not bind buffer memory");
    // Keeps the requested size, not the padded one: for size 0 the Vulkan buffer has one byte, yet
    // size() is 0 and bytes() is empty.
    return std::make_shared<Buffer>(device, handle, size, std::move(allocation));
}

Buffer::Buffer(std::shared_ptr<Device> device, VkBuffer handle, VkDeviceSize size,
               std::unique_ptr<MemoryAllocation> memory)
    : device_(std::move(device)), handle_(handle), size_(size), memory_(std::move(memory)) {}

// The body runs before the members are destroyed, so the handle goes first, then its memory, then
// the device reference.
Buffer::~Buffer() { vkDestroyBuffer(device_->handle(), handle_, nullptr); }

std::span<std::byte> Buffer::bytes() const {
    std::byte* mapped = memory_->mapped();
    if (mapped == nullptr) fatal("Buffer is not visible to the host");
    return {mapped, static_cast<size_t>(size_)};
}

}  // namespace duskmire::gpu
