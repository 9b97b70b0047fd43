#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace duskmire::gpu {

// First-fit allocation of aligned ranges from [0, size): the bookkeeping of one memory block.
class RangeAllocator {
public:
    explicit RangeAllocator(uint64_t size);

    // The offset of a free range of `size` bytes aligned to `alignment` (a power of two or
    // any positive value), now taken; none when nothing fits.
    std::optional<uint64_t> take(uint64_t size, uint64_t alignment);
    // Frees a taken range, merging it with free neighbours. Fatal when it is already free.
    void give_back(uint64_t offset, uint64_t size);

    bool empty() const { return free_.size() == 1 && free_.begin()->second == size_; }
    uint64_t size() const { return size_; }
    // Number of separate free ranges (1 for an empty allocator).
    size_t free_range_count() const { return free_.size(); }

private:
    uint64_t size_;
    std::map<uint64_t, uint64_t> free_;  // offset -> size, never touching each other
};

}  // namespace duskmire::gpu
