#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>

#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// A buffer with its own range of allocator memory.
class Buffer {
public:
    // Fatal when the device refuses it.
    static std::shared_ptr<Buffer> create(MemoryAllocator& allocator, VkDeviceSize size,
                                          VkBufferUsageFlags usage, MemoryUsage memory);

    // A host-visible buffer holding a copy of `data`.
    template <class T>
    static std::shared_ptr<Buffer> from_data(MemoryAllocator& allocator, VkBufferUsageFlags usage,
                                             std::span<const T> data) {
        std::shared_ptr<Buffer> buffer =
            create(allocator, data.size_bytes(), usage, MemoryUsage::Upload);
        if (!data.empty()) std::memcpy(buffer->bytes().data(), data.data(), data.size_bytes());
        return buffer;
    }

    Buffer(std::shared_ptr<Device> device, VkBuffer handle, VkDeviceSize size,
           std::unique_ptr<MemoryAllocation> memory);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    VkBuffer handle() const { return handle_; }
    VkDeviceSize size() const { return size_; }

    // The contents for the host to read or write; fatal for a buffer in device-only memory.
    // The host must not touch them while a submission that uses the buffer is pending.
    std::span<std::byte> bytes() const;

    template <class T>
    std::span<T> elements() const {
        const std::span<std::byte> raw = bytes();
        return {reinterpret_cast<T*>(raw.data()), raw.size() / sizeof(T)};
    }

private:
    std::shared_ptr<Device> device_;
    VkBuffer handle_;
    VkDeviceSize size_;
    std::unique_ptr<MemoryAllocation> memory_;
};

}  // namespace duskmire::gpu
