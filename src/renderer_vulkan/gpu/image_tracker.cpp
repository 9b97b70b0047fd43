/*
 * Works out the layout transitions and memory barriers for the images one command buffer touches.
 * Each use is compared with the image's last recorded state, and a barrier goes into the caller's
 * batch when one is needed. The batch has to be recorded before the command that makes the use,
 * and `finish` comes after the last use to return images to their resting layouts. Because buffers
 * start and end in those layouts, a tracker needs no knowledge of other buffers.
 */
#include "renderer_vulkan/gpu/image_tracker.h"

namespace duskmire::gpu {

namespace {

constexpr VkAccessFlags kAllMemoryAccess = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;

VkPipelineStageFlags pipeline_stages_of(VkShaderStageFlags shader_stages) {
    VkPipelineStageFlags stages = 0;
    if ((shader_stages & VK_SHADER_STAGE_VERTEX_BIT) != 0) stages |= VK_PIPELINE_STAGE_VERTEX_SHADER_BIT;
    if ((shader_stages & VK_SHADER_STAGE_GEOMETRY_BIT) != 0) {
        stages |= VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT;
    }
    if ((shader_stages & VK_SHADER_STAGE_FRAGMENT_BIT) != 0) {
        stages |= VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    }
    if ((shader_stages & VK_SHADER_STAGE_COMPUTE_BIT) != 0) {
        stages |= VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT;
    }
    // A stage mask of zero is not valid in a core Vulkan barrier, so shader stages not listed
    // above, such as tessellation alone, widen to all graphics stages.
    return stages == 0 ? VkPipelineStageFlags{VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT} : stages;
}

}  // namespace

ImageUse ImageUse::transfer_destination() {
    return {VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_TRANSFER_BIT,
            VK_ACCESS_TRANSFER_WRITE_BIT, true};
}

ImageUse ImageUse::transfer_source() {
    return {VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_PIPELINE_STAGE_TRANSFER_BIT,
            VK_ACCESS_TRANSFER_READ_BIT, false};
}

ImageUse ImageUse::color_attachment() {
    return {VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
            VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, true};
}

ImageUse ImageUse::sampled(VkShaderStageFlags shader_stages) {
    return {VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, pipeline_stages_of(shader_stages),
            VK_ACCESS_SHADER_READ_BIT, false};
}

// Stages are merged across the batch, since one vkCmdPipelineBarrier call takes a single source
// and a single destination mask. Each image then waits on the union, which may be wider than it
// needs but is never narrower.
void BarrierBatch::add(const Image& image, VkImageLayout old_layout, VkImageLayout new_layout,
                       VkPipelineStageFlags src, VkAccessFlags src_access,
                       VkPipelineStageFlags dst, VkAccessFlags dst_access) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = src_access;
    barrier.dstAccessMask = dst_access;
    barrier.oldLayout = old_layout;
    barrier.newLayout = new_layout;
    // Ignoring both families means that no queue ownership transfer takes place.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image.handle();
    // An image moves between layouts whole, every layer at once.
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, image.array_layers()};
    image_barriers.push_back(barrier);
    src_stages |= src;
    dst_stages |= dst;
}

void BarrierBatch::record(VkCommandBuffer command_buffer) {
    // An empty batch has zero stage masks, so it must not reach the call below.
    if (empty()) return;
    vkCmdPipelineBarrier(command_buffer, src_stages, dst_stages, 0, 0, nullptr, 0, nullptr,
                         static_cast<uint32_t>(image_barriers.size()), image_barriers.data());
    *this = BarrierBatch{};
}

void ImageTracker::use(const std::shared_ptr<Image>& image, const ImageUse& use,
                       BarrierBatch& batch) {
    State* state = find(*image);
    if (state == nullptr) {
        const VkImageLayout resting = image->resting_layout();
        // A read in the resting layout needs no barrier and leaves the image clean, so `finish`
        // skips it too.
        const bool dirty = use.layout != resting || use.writes;
        if (dirty) {
            // The source access is zero because earlier writes were already made available by the
            // `finish` or `initialize` barrier that left the image at rest; only ordering and the
            // layout change remain.
            batch.add(*image, resting, use.layout, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0,
                      use.stages, use.access);
        }
        states_.push_back({image, use.layout, use.stages, use.access, use.writes, dirty});
        return;
    }
    // Take a sampled image that is uploaded to and then read. The upload moves it from shader-read
    // to transfer-destination; the read then moves it back, with the transfer write as source
    // access. It ends in its resting layout but stays dirty, so `finish` still adds a barrier.
    if (use.layout != state->layout || use.writes || state->written) {
        // Only writes have to be made available. After plain reads, waiting for their stages is
        // enough, so the source access is zero.
        batch.add(*image, state->layout, use.layout, state->stages,
                  state->written ? state->access : 0, use.stages, use.access);
        state->layout = use.layout;
        state->stages = use.stages;
        state->access = use.access;
        state->written = use.writes;
        // Dirty is sticky: returning to the resting layout midway does not clear it.
        state->dirty = state->dirty || use.writes || use.layout != image->resting_layout();
        return;
    }
    // Reads in the same layout pile up their stages, so a later write waits for all of them. A
    // vertex read followed by a fragment read makes that write wait for both.
    state->stages |= use.stages;
    state->access |= use.access;
}

VkImageLayout ImageTracker::layout(const Image& image) const {
    const State* state = find(image);
    return state == nullptr ? image.resting_layout() : state->layout;
}

// The recorded states are left as they were, so a second call would add the same barriers again.
void ImageTracker::finish(BarrierBatch& batch) const {
    for (const State& state : states_) {
        if (!state.dirty) continue;
        batch.add(*state.image, state.layout, state.image->resting_layout(), state.stages,
                  state.written ? state.access : 0, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                  kAllMemoryAccess);
    }
}

std::vector<std::shared_ptr<Image>> ImageTracker::images() const {
    std::vector<std::shared_ptr<Image>> images;
    images.reserve(states_.size());
    for (const State& state : states_) images.push_back(state.image);
    return images;
}

// An undefined old layout lets the driver discard the contents, so this must not be given an image
// whose texels matter. It does not set the images' `layout_initialized` flag.
void ImageTracker::initialize(const std::vector<std::shared_ptr<Image>>& images,
                              BarrierBatch& batch) {
    for (const std::shared_ptr<Image>& image : images) {
        batch.add(*image, VK_IMAGE_LAYOUT_UNDEFINED, image->resting_layout(),
                  VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                  kAllMemoryAccess);
    }
}

// Images are matched by address. The pointer goes stale when `states_` grows, so it must not be
// kept past an insertion.
ImageTracker::State* ImageTracker::find(const Image& image) {
    for (State& state : states_) {
        if (state.image.get() == &image) return &state;
    }
    return nullptr;
}

const ImageTracker::State* ImageTracker::find(const Image& image) const {
    for (const State& state : states_) {
        if (state.image.get() == &image) return &state;
    }
    return nullptr;
}

}  // namespace duskmire::gpu
