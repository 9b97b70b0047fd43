/*
 * Checks how FenceFuture reacts to the results of a fence query, without submitting work to the
 * GPU. The Vulkan entry points are assignable function pointers, so the tests create a real device
 * and fence and then swap in stubs that return a chosen result.
 */
#include "renderer_vulkan/gpu/sync.h"

#include <memory>

#include <gtest/gtest.h>

#include "renderer_vulkan/support/headless_gpu.h"

namespace duskmire {
namespace {

// What the stubbed device answers to every fence query and wait.
VkResult g_fence_answer = VK_SUCCESS;

// The lambdas must capture nothing to convert to plain function pointers, so the answer reaches
// them through the global.
void answer_fences_with(VkResult answer) {
    g_fence_answer = answer;
    vkGetFenceStatus = [](VkDevice, VkFence) { return g_fence_answer; };
    vkWaitForFences = [](VkDevice, uint32_t, const VkFence*, VkBool32, uint64_t) {
        // VK_NOT_READY is a result of a status query, not of a wait, so a wait reports success
        // instead.
        return g_fence_answer == VK_NOT_READY ? VK_SUCCESS : g_fence_answer;
    };
}

TEST(FenceFutureDeathTest, FailedQueryIsFatalAndNamesTheError) {
    // This style runs the test afresh in a child process rather than continuing from a fork. The
    // stubs are installed in that child, so nothing has to be restored here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            testing_support::HeadlessGpu gpu;
            gpu::FenceFuture frame(std::make_shared<gpu::Fence>(gpu.device), {});
            answer_fences_with(VK_ERROR_DEVICE_LOST);
            static_cast<void>(frame.is_signaled());
        },
        "Failed to query the fence of the previous frame: DeviceLost");
}

TEST(FenceFuture, NotReadyIsUnfinishedAndSuccessIsFinished) {
    testing_support::HeadlessGpu gpu;
    const PFN_vkGetFenceStatus real_status = vkGetFenceStatus;
    const PFN_vkWaitForFences real_wait = vkWaitForFences;
    {
        // The inner scope destroys the future while the stubs still answer; the device is torn
        // down later with the real functions back.
        gpu::FenceFuture frame(std::make_shared<gpu::Fence>(gpu.device), {});
        answer_fences_with(VK_NOT_READY);
        EXPECT_FALSE(frame.is_signaled());
        answer_fences_with(VK_SUCCESS);
        EXPECT_TRUE(frame.is_signaled());
    }
    vkGetFenceStatus = real_status;
    vkWaitForFences = real_wait;
}

}  // namespace
}  // namespace duskmire
