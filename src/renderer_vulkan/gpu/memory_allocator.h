#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/range_allocator.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// Where an allocation lives and who touches it.
enum class MemoryUsage {
    DeviceOnly,  // images and buffers only the device reads and writes
    Upload,      // host-written, device-read: staging and per-draw vertex buffers
    Download,    // device-written, host-read: read-backs
};

// One VkDeviceMemory from which many allocations are carved; host-visible blocks stay mapped.
// Allocations hold their block, so a block outlives the allocator while anything uses it.
class MemoryBlock {
public:
    MemoryBlock(std::shared_ptr<Device> device, VkDeviceMemory memory, VkDeviceSize size,
                std::byte* mapped);
    ~MemoryBlock();
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    VkDeviceMemory memory() const { return memory_; }
    std::byte* mapped() const { return mapped_; }
    bool empty() const { return ranges_.empty(); }

    // The offset of a free aligned range of `size` bytes, now taken; none when nothing fits.
    std::optional<VkDeviceSize> take(VkDeviceSize size, VkDeviceSize alignment) {
        return ranges_.take(size, alignment);
    }
    void give_back(VkDeviceSize offset, VkDeviceSize size) { ranges_.give_back(offset, size); }

private:
    std::shared_ptr<Device> device_;
    VkDeviceMemory memory_;
    std::byte* mapped_;
    RangeAllocator ranges_;
};

// A range of a block, given back when released.
class MemoryAllocation {
public:
    MemoryAllocation(std::shared_ptr<MemoryBlock> block, VkDeviceSize offset, VkDeviceSize size);
    ~MemoryAllocation();
    MemoryAllocation(const MemoryAllocation&) = delete;
    MemoryAllocation& operator=(const MemoryAllocation&) = delete;

    VkDeviceMemory memory() const { return block_->memory(); }
    VkDeviceSize offset() const { return offset_; }
    VkDeviceSize size() const { return size_; }
    // The allocation's bytes for the host; null in device-only memory.
    std::byte* mapped() const;

private:
    std::shared_ptr<MemoryBlock> block_;
    VkDeviceSize offset_;
    VkDeviceSize size_;
};

// Sub-allocates device memory from larger blocks, one list of blocks per memory type and
// resource kind (linear buffers and optimal images never share a block, so the device's
// buffer-image granularity never matters). Main thread only.
class MemoryAllocator {
public:
    static constexpr VkDeviceSize kDeviceBlockSize = VkDeviceSize{64} << 20;
    static constexpr VkDeviceSize kHostBlockSize = VkDeviceSize{16} << 20;

    explicit MemoryAllocator(std::shared_ptr<Device> device);

    const std::shared_ptr<Device>& device() const { return device_; }

    // Memory for `requirements`; fatal when the device has none.
    std::unique_ptr<MemoryAllocation> allocate(const VkMemoryRequirements& requirements,
                                               MemoryUsage usage, bool linear);

    // Blocks made so far (for tests and diagnostics).
    size_t block_count() const;

private:
    uint32_t choose_memory_type(uint32_t type_bits, MemoryUsage usage) const;
    std::shared_ptr<MemoryBlock> make_block(uint32_t type, VkDeviceSize size) const;

    std::shared_ptr<Device> device_;
    // Key: memory type index * 2 + (linear ? 1 : 0).
    std::map<uint32_t, std::vector<std::shared_ptr<MemoryBlock>>> pools_;
};

}  // namespace duskmire::gpu
