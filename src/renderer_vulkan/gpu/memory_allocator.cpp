/*
 * Serves resource memory out of larger device allocations, so that many resources share few
 * vkAllocateMemory calls. A request is matched to a memory type, then tried against the blocks of
 * that type's pool, and a new block is made only when none has room. Each allocation holds its
 * block and gives its range back on destruction. Host-visible blocks stay mapped for their whole
 * life.
 */
#include "renderer_vulkan/gpu/memory_allocator.h"

#include <algorithm>

#include "platform/fatal.h"
#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

namespace {

bool is_host_visible(MemoryUsage usage) { return usage != MemoryUsage::DeviceOnly; }

// Coherent memory is demanded so that host reads and writes need no explicit flush or invalidate.
VkMemoryPropertyFlags required_flags(MemoryUsage usage) {
    return is_host_visible(usage)
               ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
               : 0;
}

// These flags are a wish: `choose_memory_type` drops them when no allowed type has them. Cached
// memory suits downloads because the host reads from it.
VkMemoryPropertyFlags preferred_flags(MemoryUsage usage) {
    switch (usage) {
        case MemoryUsage::DeviceOnly: return VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        case MemoryUsage::Upload: return 0;
        case MemoryUsage::Download: return VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
    }
    return 0;
}

}  // namespace

MemoryBlock::MemoryBlock(std::shared_ptr<Device> device, VkDeviceMemory memory, VkDeviceSize size,
                         std::byte* mapped)
    : device_(std::move(device)), memory_(memory), mapped_(mapped), ranges_(size) {}

MemoryBlock::~MemoryBlock() {
    // Freeing mapped memory unmaps it.
    vkFreeMemory(device_->handle(), memory_, nullptr);
}

MemoryAllocation::MemoryAllocation(std::shared_ptr<MemoryBlock> block, VkDeviceSize offset,
                                   VkDeviceSize size)
    : block_(std::move(block)), offset_(offset), size_(size) {}

// The range goes back first; the hold on the block is dropped after the body.
MemoryAllocation::~MemoryAllocation() { block_->give_back(offset_, size_); }

// Null means the block's memory is not host-visible. Otherwise the result is the block's base
// address plus this allocation's offset.
std::byte* MemoryAllocation::mapped() const {
    return block_->mapped() == nullptr ? nullptr : block_->mapped() + offset_;
}

MemoryAllocator::MemoryAllocator(std::shared_ptr<Device> device) : device_(std::move(device)) {}

std::unique_ptr<MemoryAllocation> MemoryAllocator::allocate(
    const VkMemoryRequirements& requirements, MemoryUsage usage, bool linear) {
    const uint32_t type = choose_memory_type(requirements.memoryTypeBits, usage);
    // Linear and optimally tiled resources get separate pools, so they never share a block and
    // bufferImageGranularity need not be handled. Memory type 3 uses key 6 for optimal and 7 for
    // linear.
    std::vector<std::shared_ptr<MemoryBlock>>& blocks = pools_[type * 2 + (linear ? 1 : 0)];
    // A zero size or alignment is raised to 1, so every allocation owns a real range.
    const VkDeviceSize size = std::max<VkDeviceSize>(requirements.size, 1);
    const VkDeviceSize alignment = std::max<VkDeviceSize>(requirements.alignment, 1);

    for (const std::shared_ptr<MemoryBlock>& block : blocks) {
        if (const auto offset = block->take(size, alignment)) {
            return std::make_unique<MemoryAllocation>(block, *offset, size);
        }
    }
    // A new block; one that large requests would fill alone is made to their size.
    const VkDeviceSize standard = is_host_visible(usage) ? kHostBlockSize : kDeviceBlockSize;
    // With a standard size of 64, a request of 40 gets a block of exactly 40, while one of 32 gets
    // a block of 64 and leaves room for others.
    const VkDeviceSize block_size = size > standard / 2 ? size : standard;
    // Drop the blocks that nothing uses any more before adding one.
    std::erase_if(blocks, [](const std::shared_ptr<MemoryBlock>& block) {
        // A count of one means that only the pool still holds the block, so erasing it frees the
        // device memory.
        return block->empty() && block.use_count() == 1;
    });
    blocks.push_back(make_block(type, block_size));
    const auto offset = blocks.back()->take(size, alignment);
    if (!offset) fatal("Memory block too small");
    return std::make_unique<MemoryAllocation>(blocks.back(), *offset, size);
}

size_t MemoryAllocator::block_count() const {
    size_t count = 0;
    for (const auto& [key, blocks] : pools_) count += blocks.size();
    return count;
}

// Two passes over the types, first with the preferred flags and then with the required ones alone.
// If type 1 is coherent and type 2 is also cached, a download takes type 2, or type 1 when
// `type_bits` excludes type 2. Within a pass the lowest index wins.
uint32_t MemoryAllocator::choose_memory_type(uint32_t type_bits, MemoryUsage usage) const {
    const VkPhysicalDeviceMemoryProperties& memory = device_->memory_properties();
    const VkMemoryPropertyFlags required = required_flags(usage);
    const VkMemoryPropertyFlags preferred = required | preferred_flags(usage);
    for (const VkMemoryPropertyFlags wanted : {preferred, required}) {
        for (uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
            if ((type_bits & (1u << i)) == 0) continue;
            if ((memory.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
        }
    }
    fatal("No memory type fits the resource");
}

std::shared_ptr<MemoryBlock> MemoryAllocator::make_block(uint32_t type, VkDeviceSize size) const {
    VkMemoryAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    info.allocationSize = size;
    info.memoryTypeIndex = type;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    check(vkAllocateMemory(device_->handle(), &info, nullptr, &memory),
          "Could not allocate device memory");

    void* mapped = nullptr;
    // The type's real flags decide, not the requested usage, so device-only memory that happens to
    // be host-visible is mapped as well.
    const VkMemoryPropertyFlags flags = device_->memory_properties().memoryTypes[type].propertyFlags;
    if ((flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0) {
        // Vulkan forbids mapping the same memory object twice at once, so the whole block is
        // mapped here and allocations share the pointer.
        check(vkMapMemory(device_->handle(), memory, 0, VK_WHOLE_SIZE, 0, &mapped),
              "Could not map device memory");
    }
    return std::make_shared<MemoryBlock>(device_, memory, size, static_cast<std::byte*>(mapped));
}

}  // namespace duskmire::gpu
