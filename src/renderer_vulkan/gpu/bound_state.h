#pragma once

// What a command buffer being replayed has bound at the graphics bind point: the pipeline and
// the descriptor sets, so that binding the same again can be left out. Owned by one command
// buffer builder, main thread only.
//
// On a software rasteriser every bind costs: rebinding a set makes the driver set up each of its
// images again (a text renderer's set holds 98), even when nothing changed.

#include <cstdint>
#include <vector>

#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

class BoundState {
public:
    // Whether binding `pipeline` changes anything; records it as bound.
    bool bind_pipeline(VkPipeline pipeline) {
        if (pipeline == pipeline_) return false;
        pipeline_ = pipeline;
        return true;
    }

    // Whether binding `set` as set `index` through `layout` changes anything; records it as
    // bound. Binding a set disturbs the sets above it and those below it bound through another
    // layout (Vulkan keeps them only while the layouts are compatible; this keeps them only
    // when the layout is the same).
    bool bind_descriptor_set(VkPipelineLayout layout, uint32_t index, VkDescriptorSet set) {
        if (index < sets_.size() && sets_[index].layout == layout && sets_[index].set == set) {
            return false;
        }
        sets_.resize(index + 1);
        for (uint32_t below = 0; below < index; ++below) {
            if (sets_[below].layout != layout) sets_[below] = {};
        }
        sets_[index] = {layout, set};
        return true;
    }

    // Forgets everything, as at the start of a command buffer.
    void clear() {
        pipeline_ = VK_NULL_HANDLE;
        sets_.clear();
    }

private:
    struct BoundSet {
        VkPipelineLayout layout = VK_NULL_HANDLE;
        VkDescriptorSet set = VK_NULL_HANDLE;
    };
    VkPipeline pipeline_ = VK_NULL_HANDLE;
    std::vector<BoundSet> sets_;
};

}  // namespace duskmire::gpu
