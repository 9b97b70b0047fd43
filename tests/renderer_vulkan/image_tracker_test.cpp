/*
 * Checks the barriers that ImageTracker produces while a command buffer is recorded. An image is
 * taken to be in its resting layout at its first use; use() adds a barrier to the given batch when
 * the layout changes or a write is involved, and finish() brings the images back to rest for
 * whatever follows. The tracker carries state from call to call, so the tests use a fresh
 * BarrierBatch wherever they want to see the barriers of one step alone. The images are fake, and
 * no device is needed.
 */
#include "renderer_vulkan/gpu/image_tracker.h"

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

namespace duskmire::gpu {
namespace {

// The destination access of the closing and initializing barriers: what touches the image next is
// unknown at that point, so both reads and writes are covered.
constexpr VkAccessFlags kAllMemory = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;

// An image without a device: the tracker only looks at its handle and resting layout.
std::shared_ptr<Image> fake_image(uintptr_t id, VkImageUsageFlags usage) {
    return std::make_shared<Image>(nullptr, reinterpret_cast<VkImage>(id),
                                   ImageDesc{VK_FORMAT_B8G8R8A8_SRGB, {4, 4}, usage},
                                   resting_layout_for(usage), nullptr);
}

// The resting layout is given outright, because resting_layout_for would derive
// COLOR_ATTACHMENT_OPTIMAL from this usage instead of the presentation layout.
std::shared_ptr<Image> fake_swapchain_image(uintptr_t id) {
    return std::make_shared<Image>(
        nullptr, reinterpret_cast<VkImage>(id),
        ImageDesc{VK_FORMAT_B8G8R8A8_SRGB, {4, 4}, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT},
        VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, nullptr);
}

// Compares one barrier in full for a colour image with a single mip level and layer. The pipeline
// stages belong to the batch, not to the barrier, so the tests check them separately. Callers
// assert the number of barriers first, since indexing an empty batch would be undefined behaviour.
void expect_barrier(const VkImageMemoryBarrier& barrier, const Image& image, VkImageLayout from,
                    VkImageLayout to, VkAccessFlags src_access, VkAccessFlags dst_access) {
    EXPECT_EQ(barrier.image, image.handle());
    EXPECT_EQ(barrier.oldLayout, from);
    EXPECT_EQ(barrier.newLayout, to);
    EXPECT_EQ(barrier.srcAccessMask, src_access);
    EXPECT_EQ(barrier.dstAccessMask, dst_access);
    EXPECT_EQ(barrier.subresourceRange.aspectMask, VK_IMAGE_ASPECT_COLOR_BIT);
    EXPECT_EQ(barrier.subresourceRange.levelCount, 1u);
    EXPECT_EQ(barrier.subresourceRange.layerCount, 1u);
}

constexpr VkImageUsageFlags kTextureUsage =
    VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;

// When several usages are combined, sampling decides before colour attachment, and colour
// attachment before transfer. A texture that is uploaded and then sampled therefore rests in the
// shader layout, not in the transfer one.
TEST(ImageTracker, RestingLayoutFollowsTheUsage) {
    EXPECT_EQ(resting_layout_for(kTextureUsage), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(resting_layout_for(VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT),
              VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(resting_layout_for(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                                 VK_IMAGE_USAGE_TRANSFER_SRC_BIT),
              VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    EXPECT_EQ(resting_layout_for(VK_IMAGE_USAGE_TRANSFER_DST_BIT),
              VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    EXPECT_EQ(resting_layout_for(VK_IMAGE_USAGE_STORAGE_BIT), VK_IMAGE_LAYOUT_GENERAL);
}

// Traces a whole upload: shader layout to transfer destination at the first use, then back at the
// end. The second barrier takes its source stage and access from the recorded copy.
TEST(ImageTracker, UploadMovesATextureToTransferAndBack) {
    const auto texture = fake_image(1, kTextureUsage);
    ImageTracker tracker;
    BarrierBatch before_copy;
    tracker.use(texture, ImageUse::transfer_destination(), before_copy);
    ASSERT_EQ(before_copy.image_barriers.size(), 1u);
    expect_barrier(before_copy.image_barriers[0], *texture, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT);
    // Nothing is known about work before the first use, so the barrier waits for all commands. The
    // braces turn the single flag bit into the mask type that the batch stores.
    EXPECT_EQ(before_copy.src_stages, VkPipelineStageFlags{VK_PIPELINE_STAGE_ALL_COMMANDS_BIT});
    EXPECT_EQ(before_copy.dst_stages, VkPipelineStageFlags{VK_PIPELINE_STAGE_TRANSFER_BIT});
    EXPECT_EQ(tracker.layout(*texture), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);

    BarrierBatch end;
    tracker.finish(end);
    ASSERT_EQ(end.image_barriers.size(), 1u);
    expect_barrier(end.image_barriers[0], *texture, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                   VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                   kAllMemory);
    EXPECT_EQ(end.src_stages, VkPipelineStageFlags{VK_PIPELINE_STAGE_TRANSFER_BIT});
    EXPECT_EQ(end.dst_stages, VkPipelineStageFlags{VK_PIPELINE_STAGE_ALL_COMMANDS_BIT});
}

// Two reads in the same layout have nothing to wait for, even from different shader stages. With
// no write and no layout change, finish() adds nothing either, so one batch can collect all three
// calls and stay empty.
TEST(ImageTracker, SamplingInTheRestingLayoutNeedsNoBarrier) {
    const auto texture = fake_image(1, kTextureUsage);
    ImageTracker tracker;
    BarrierBatch batch;
    tracker.use(texture, ImageUse::sampled(VK_SHADER_STAGE_FRAGMENT_BIT), batch);
    tracker.use(texture, ImageUse::sampled(VK_SHADER_STAGE_GEOMETRY_BIT), batch);
    tracker.finish(batch);
    EXPECT_TRUE(batch.empty());
}

// The reads produce no barrier but must still be remembered. If the tracker kept just the latest
// stage, the copy would wait for the fragment shader alone and could overwrite texels that a
// vertex shader is still reading.
TEST(ImageTracker, WriteAfterReadsWaitsForEveryReadingStage) {
    const auto texture = fake_image(1, kTextureUsage);
    ImageTracker tracker;
    BarrierBatch reads;
    tracker.use(texture, ImageUse::sampled(VK_SHADER_STAGE_VERTEX_BIT), reads);
    tracker.use(texture, ImageUse::sampled(VK_SHADER_STAGE_FRAGMENT_BIT), reads);
    ASSERT_TRUE(reads.empty());
    BarrierBatch write;
    tracker.use(texture, ImageUse::transfer_destination(), write);
    ASSERT_EQ(write.image_barriers.size(), 1u);
    // Reads need no availability, only ordering.
    expect_barrier(write.image_barriers[0], *texture, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT);
    EXPECT_EQ(write.src_stages, VkPipelineStageFlags{VK_PIPELINE_STAGE_VERTEX_SHADER_BIT |
                                                     VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT});
}

// The same path as for a texture, with presentation as the resting layout: finish() must return
// the image to PRESENT_SRC_KHR, the layout that presenting requires.
TEST(ImageTracker, SwapchainImageGoesFromPresentationToAttachmentAndBack) {
    const auto image = fake_swapchain_image(7);
    ImageTracker tracker;
    BarrierBatch before_pass;
    tracker.use(image, ImageUse::color_attachment(), before_pass);
    ASSERT_EQ(before_pass.image_barriers.size(), 1u);
    expect_barrier(before_pass.image_barriers[0], *image, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                   VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
                   VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
    EXPECT_EQ(before_pass.dst_stages,
              VkPipelineStageFlags{VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT});

    BarrierBatch end;
    tracker.finish(end);
    ASSERT_EQ(end.image_barriers.size(), 1u);
    expect_barrier(end.image_barriers[0], *image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                   VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                   VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                   kAllMemory);
    EXPECT_EQ(end.src_stages, VkPipelineStageFlags{VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT});
}

// Three states in a row: attachment, transfer source, presentation. Each barrier takes its source
// from the use directly before it, so the copy waits for the attachment stage and makes its writes
// available, while the final barrier has a source access of 0.
TEST(ImageTracker, CopyAfterDrawingWaitsForTheAttachmentWrites) {
    const auto image = fake_swapchain_image(7);
    ImageTracker tracker;
    BarrierBatch batch;
    tracker.use(image, ImageUse::color_attachment(), batch);
    BarrierBatch before_copy;
    tracker.use(image, ImageUse::transfer_source(), before_copy);
    ASSERT_EQ(before_copy.image_barriers.size(), 1u);
    expect_barrier(before_copy.image_barriers[0], *image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                   VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                   VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                   VK_ACCESS_TRANSFER_READ_BIT);
    EXPECT_EQ(before_copy.src_stages,
              VkPipelineStageFlags{VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT});
    EXPECT_EQ(before_copy.dst_stages, VkPipelineStageFlags{VK_PIPELINE_STAGE_TRANSFER_BIT});

    BarrierBatch end;
    tracker.finish(end);
    ASSERT_EQ(end.image_barriers.size(), 1u);
    // The buffer wrote the image earlier, but only reads followed the last barrier.
    expect_barrier(end.image_barriers[0], *image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                   VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, 0, kAllMemory);
}

// The old and new layouts are equal here, so a check of the layout alone would skip both barriers.
// They are still needed because the use writes: the first orders the drawing after earlier work,
// and the closing one makes the result visible to later work.
TEST(ImageTracker, AttachmentRestingInItsLayoutStillPublishesItsWrites) {
    const auto target = fake_image(3, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
    ImageTracker tracker;
    BarrierBatch first;
    tracker.use(target, ImageUse::color_attachment(), first);
    ASSERT_EQ(first.image_barriers.size(), 1u);
    expect_barrier(first.image_barriers[0], *target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                   VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
                   VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
    BarrierBatch end;
    tracker.finish(end);
    ASSERT_EQ(end.image_barriers.size(), 1u);
    EXPECT_EQ(end.image_barriers[0].dstAccessMask, kAllMemory);
}

// The mask rests in the shader layout because it is also sampled. Drawing moves it to the
// attachment layout, and sampling must then wait for those writes and move it back.
TEST(ImageTracker, MaskImageDrawnThenSampledInOneBuffer) {
    const auto mask =
        fake_image(5, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
    ImageTracker tracker;
    BarrierBatch batch;
    tracker.use(mask, ImageUse::color_attachment(), batch);
    BarrierBatch before_sampling;
    tracker.use(mask, ImageUse::sampled(VK_SHADER_STAGE_FRAGMENT_BIT), before_sampling);
    ASSERT_EQ(before_sampling.image_barriers.size(), 1u);
    expect_barrier(before_sampling.image_barriers[0], *mask,
                   VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                   VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                   VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                   VK_ACCESS_SHADER_READ_BIT);
    // Back in its resting layout after a write: the end still orders what follows.
    BarrierBatch end;
    // Unlike in the test with reads alone, finish() must add a barrier although the layout already
    // matches: the earlier one made the writes visible to the fragment shader's reads, not to all
    // later access.
    tracker.finish(end);
    ASSERT_EQ(end.image_barriers.size(), 1u);
    EXPECT_EQ(end.image_barriers[0].oldLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(end.image_barriers[0].newLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
}

// initialize() is static and needs no tracker. Starting from UNDEFINED lets the driver discard the
// old contents, so it suits images that hold nothing yet. Barriers come in the order of the list,
// and each image goes to its own resting layout.
TEST(ImageTracker, InitializeMovesFreshImagesOutOfUndefined) {
    const auto texture = fake_image(1, kTextureUsage);
    const auto image = fake_swapchain_image(2);
    BarrierBatch batch;
    ImageTracker::initialize({texture, image}, batch);
    ASSERT_EQ(batch.image_barriers.size(), 2u);
    expect_barrier(batch.image_barriers[0], *texture, VK_IMAGE_LAYOUT_UNDEFINED,
                   VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0, kAllMemory);
    expect_barrier(batch.image_barriers[1], *image, VK_IMAGE_LAYOUT_UNDEFINED,
                   VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, 0, kAllMemory);
    EXPECT_EQ(batch.src_stages, VkPipelineStageFlags{VK_PIPELINE_STAGE_ALL_COMMANDS_BIT});
}

// The second use of b neither adds another entry nor moves it behind a. The sampled texture is
// listed too, although it needed no barrier.
TEST(ImageTracker, ListsImagesInOrderOfFirstUse) {
    const auto a = fake_image(1, kTextureUsage);
    const auto b = fake_swapchain_image(2);
    ImageTracker tracker;
    BarrierBatch batch;
    tracker.use(b, ImageUse::color_attachment(), batch);
    tracker.use(a, ImageUse::sampled(VK_SHADER_STAGE_FRAGMENT_BIT), batch);
    tracker.use(b, ImageUse::transfer_source(), batch);
    const auto images = tracker.images();
    ASSERT_EQ(images.size(), 2u);
    // Comparing shared pointers checks that these are the very same image objects, not copies with
    // equal handles.
    EXPECT_EQ(images[0], b);
    EXPECT_EQ(images[1], a);
}

}  // namespace
}  // namespace duskmire::gpu
