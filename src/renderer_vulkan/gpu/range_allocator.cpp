/*
 * Keeps the free parts of a block in a map ordered by offset. take carves an aligned piece from
 * the first range that fits and puts the leftovers back, and give_back reinserts a piece and
 * merges it with its neighbours.
 */
#include "renderer_vulkan/gpu/range_allocator.h"

#include <iterator>

#include "platform/fatal.h"

namespace duskmire::gpu {

RangeAllocator::RangeAllocator(uint64_t size) : size_(size) {
    if (size > 0) free_.emplace(0, size);
}

std::optional<uint64_t> RangeAllocator::take(uint64_t size, uint64_t alignment) {
    if (size == 0 || alignment == 0) return std::nullopt;
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        const uint64_t start = it->first;
        const uint64_t end = it->first + it->second;
        // Rounds up to the alignment. For free [10, 100), size 32 and alignment 16, `aligned` is
        // 16, leaving [10, 16) and [48, 100) free.
        const uint64_t aligned = (start + alignment - 1) / alignment * alignment;
        if (aligned > end || end - aligned < size) continue;
        free_.erase(it);
        if (aligned > start) free_.emplace(start, aligned - start);
        if (aligned + size < end) free_.emplace(aligned + size, end - (aligned + size));
        return aligned;
    }
    return std::nullopt;
}

void RangeAllocator::give_back(uint64_t offset, uint64_t size) {
    // Free ranges are sorted and disjoint, so only the two neighbours can overlap the returned
    // one.
    auto next = free_.lower_bound(offset);
    const bool overlaps_next = next != free_.end() && next->first < offset + size;
    const bool overlaps_previous =
        next != free_.begin() && std::prev(next)->first + std::prev(next)->second > offset;
    if (overlaps_next || overlaps_previous || offset + size > size_) {
        fatal("Memory range given back twice");
    }
    auto it = free_.emplace_hint(next, offset, size);
    if (it != free_.begin()) {
        auto before = std::prev(it);
        if (before->first + before->second == it->first) {
            before->second += it->second;
            free_.erase(it);
            // The merged range becomes the current one so that the next step can also join its
            // successor: returning [16, 48) restores [10, 100).
            it = before;
        }
    }
    auto after = std::next(it);
    if (after != free_.end() && it->first + it->second == after->first) {
        it->second += after->second;
        free_.erase(after);
    }
}

}  // namespace duskmire::gpu
