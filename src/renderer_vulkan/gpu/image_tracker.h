#pragma once

#include <memory>
#include <vector>

#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// How a command touches an image: the layout it needs, the stages and accesses it makes.
struct ImageUse {
    VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkPipelineStageFlags stages = 0;
    VkAccessFlags access = 0;
    bool writes = false;

    static ImageUse transfer_destination();
    static ImageUse transfer_source();
    static ImageUse color_attachment();
    // Read by the shader stages `shader_stages` (VkShaderStageFlags) through a descriptor.
    static ImageUse sampled(VkShaderStageFlags shader_stages);
};

// Barriers recorded together at one point of a command buffer.
struct BarrierBatch {
    VkPipelineStageFlags src_stages = 0;
    VkPipelineStageFlags dst_stages = 0;
    std::vector<VkImageMemoryBarrier> image_barriers;

    bool empty() const { return image_barriers.empty(); }
    // A barrier over every layer of `image`.
    void add(const Image& image, VkImageLayout old_layout, VkImageLayout new_layout,
             VkPipelineStageFlags src_stages, VkAccessFlags src_access,
             VkPipelineStageFlags dst_stages, VkAccessFlags dst_access);
    // Records the batch (nothing when empty) and clears it.
    void record(VkCommandBuffer command_buffer);
};

// Follows the images of one command buffer from use to use and says which barriers each use
// needs. A command buffer finds every image in its resting layout with all earlier work on
// the queue ordered before it, and must leave it so (`finish`):
// - first use in the buffer: a barrier from everything earlier on the queue when the use
//   needs another layout or writes;
// - later uses: a barrier from the earlier uses when the layout changes or either side
//   writes; reads in the same layout just accumulate;
// - at the end: every image that left its resting layout or was written goes back to it,
//   its writes made visible to everything that follows on the queue.
class ImageTracker {
public:
    // Adds the barrier that `use` of `image` needs, if any, to `batch`.
    void use(const std::shared_ptr<Image>& image, const ImageUse& use, BarrierBatch& batch);

    // The layout `image` is in at this point of the buffer (its resting layout when unused).
    VkImageLayout layout(const Image& image) const;

    // Adds the barriers that return every image to its resting layout.
    void finish(BarrierBatch& batch) const;

    // Images in order of first use.
    std::vector<std::shared_ptr<Image>> images() const;

    // The barriers that move never-used images from the undefined layout to their resting
    // layouts, ordered after everything earlier on the queue (including semaphore waits).
    static void initialize(const std::vector<std::shared_ptr<Image>>& images, BarrierBatch& batch);

private:
    struct State {
        std::shared_ptr<Image> image;
        VkImageLayout layout;
        VkPipelineStageFlags stages;
        VkAccessFlags access;
        bool written;  // by this buffer, since the last barrier
        bool dirty;    // left its resting layout or was written in this buffer
    };
    State* find(const Image& image);
    const State* find(const Image& image) const;

    std::vector<State> states_;
};

}  // namespace duskmire::gpu
