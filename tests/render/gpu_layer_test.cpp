// The thin Vulkan layer on a real device: memory sub-allocation, descriptor pools that grow,
// command-buffer reuse and pollable fences.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/sampler.h"
#include "renderer_vulkan/vulkan_renderer.h"

namespace duskmire {
namespace {

TEST(GpuLayer, SmallBuffersShareBlocksAndReuseFreedSpace) {
    VulkanRenderer renderer(1);
    const RenderContext context = renderer.render_context();
    gpu::MemoryAllocator& allocator = *context.memory_allocator;

    std::vector<std::shared_ptr<gpu::Buffer>> buffers;
    // The renderer may already hold blocks of its own, so later counts are compared with this one
    // and not with 0.
    const size_t blocks_before = allocator.block_count();
    for (uint32_t i = 0; i < 2000; ++i) {
        // Each buffer is filled with its own index, so two buffers that shared bytes would show up
        // as a wrong number when all are read back.
        const std::vector<uint32_t> data(8, i);
        buffers.push_back(gpu::Buffer::from_data<uint32_t>(
            allocator, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, std::span(data)));
    }
    // 2000 buffers of 32 bytes fit one host block.
    EXPECT_LE(allocator.block_count(), blocks_before + 1);
    // Each keeps its own contents: no two share bytes.
    for (uint32_t i = 0; i < buffers.size(); ++i) {
        const std::span<uint32_t> words = buffers[i]->elements<uint32_t>();
        ASSERT_EQ(words.size(), 8u);
        ASSERT_EQ(words[0], i);
        ASSERT_EQ(words[7], i);
    }
    // This is taken while all the buffers are alive, so it is the number of blocks that a full set
    // needs.
    const size_t blocks_full = allocator.block_count();
    buffers.clear();
    // Ten rounds ask for 640,000 bytes in all, but only 64,000 are alive at a time. The block
    // count may not grow, so freed ranges have to be handed out again.
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 2000; ++i) {
            buffers.push_back(gpu::Buffer::create(allocator, 32, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                                                  gpu::MemoryUsage::Upload));
        }
        buffers.clear();
    }
    EXPECT_EQ(allocator.block_count(), blocks_full);

    // A buffer larger than half a block gets a block of its own; unused blocks are dropped
    // only when a new one is made.
    const auto small = gpu::Buffer::create(allocator, 32, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                                           gpu::MemoryUsage::Upload);
    // The small buffer must stay alive here. It keeps its block in use while the new one is made;
    // otherwise that block could be dropped and the count would not rise by one.
    const auto large = gpu::Buffer::create(allocator, gpu::MemoryAllocator::kHostBlockSize,
                                           VK_BUFFER_USAGE_TRANSFER_SRC_BIT, gpu::MemoryUsage::Upload);
    EXPECT_EQ(large->bytes().size(), gpu::MemoryAllocator::kHostBlockSize);
    EXPECT_EQ(allocator.block_count(), blocks_full + 1);
}

TEST(GpuLayer, DescriptorSetsOutgrowAPool) {
    VulkanRenderer renderer(1);
    const RenderContext context = renderer.render_context();
    // The layout holds 1 + 5 = 6 image descriptors, which is where the count of six sampled images
    // below comes from.
    const auto layout = gpu::DescriptorSetLayout::create(
        context.device, {{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT},
                         {1, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 5, VK_SHADER_STAGE_FRAGMENT_BIT}});
    const auto image = gpu::Image::create(
        *context.memory_allocator,
        {VK_FORMAT_R8G8B8A8_SRGB, {4, 4}, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT});
    const auto view = gpu::ImageView::create(image);
    const auto sampler = gpu::Sampler::create(context.device, {});

    std::vector<std::shared_ptr<gpu::DescriptorSet>> sets;
    // The vector keeps all the sets alive, so none can be recycled and three pools' worth of them
    // must exist at once.
    for (uint32_t i = 0; i < 3 * gpu::DescriptorSetAllocator::kSetsPerPool; ++i) {
        sets.push_back(gpu::DescriptorSet::create(
            *context.descriptor_set_allocator, layout,
            {gpu::DescriptorWrite::image_view_sampler(0, view, sampler),
             gpu::DescriptorWrite::image_views(1, 0, {view, view, view, view, view})}));
        ASSERT_NE(sets.back()->handle(), VK_NULL_HANDLE);
    }
    // Each set names its sampled images for the recorder: six uses of the one image.
    EXPECT_EQ(sets.front()->sampled_images().size(), 6u);
    // The set reports the image behind the view, compared here by pointer.
    EXPECT_EQ(sets.front()->sampled_images().front().image, image);
}

TEST(GpuLayer, FenceFuturePollsAndCommandBuffersAreReused) {
    VulkanRenderer renderer(1);
    const RenderContext context = renderer.render_context();
    gpu::Queue& queue = *context.queue;

    VkCommandBuffer first_handle = VK_NULL_HANDLE;
    for (int i = 0; i < 3; ++i) {
        // The builder, the image and the future all live for one round. The command buffer is thus
        // released before the next round asks for one, which the handle check below relies on.
        gpu::CommandBufferBuilder builder(*context.command_buffer_allocator, queue.family_index(),
                                          gpu::CommandBufferUsage::OneTimeSubmit);
        const auto image = gpu::Image::create(
            *context.memory_allocator,
            {VK_FORMAT_R8G8B8A8_SRGB, {64, 64}, VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT});
        // The size is 64 * 64 texels of 4 bytes, or 16,384 bytes. The test keeps no reference to
        // this buffer, so the recorded commands have to keep it alive until the copy has run. Its
        // contents are left unset because only the layout and the fence matter here.
        builder.copy_buffer_to_image(
            gpu::Buffer::create(*context.memory_allocator, 64 * 64 * 4,
                                VK_BUFFER_USAGE_TRANSFER_SRC_BIT, gpu::MemoryUsage::Upload),
            image);
        std::shared_ptr<gpu::CommandBuffer> command_buffer = builder.build();
        if (i == 0) first_handle = command_buffer->handle();
        // Released command buffers go back to their pool and come out again.
        if (i > 0) {
            EXPECT_EQ(command_buffer->handle(), first_handle);
        }

        // Recording the copy does not yet mark the layout as initialised; submitting does. The
        // second check comes straight after submit, before any waiting, so the mark cannot depend
        // on the copy having finished.
        EXPECT_FALSE(image->layout_initialized());
        gpu::Expected<gpu::FenceFuture> future = queue.submit({command_buffer});
        ASSERT_TRUE(future.has_value());
        command_buffer.reset();  // the future keeps it alive
        EXPECT_TRUE(image->layout_initialized());

        // The deadline ends the polling after 5 seconds, so a fence that is still unsignalled is
        // reported by the check after the loop. The short sleep avoids spinning on the processor.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!future->is_signaled() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        EXPECT_TRUE(future->is_signaled());
        // Waiting comes last on purpose: an earlier wait would finish the work itself, and the
        // loop would no longer show that polling alone notices it.
        EXPECT_EQ(future->wait(), VK_SUCCESS);
    }
}

}  // namespace
}  // namespace duskmire
