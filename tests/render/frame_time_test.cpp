// Frame time of the renderer on the software driver: every frame rendered, presented and
// waited for, as the game's loop does with one frame in flight.
#include <chrono>
#include <iostream>

#include <gtest/gtest.h>

#include "platform/logger.h"
#include "render/render_harness.h"
#include "renderer_vulkan/vulkan_renderer.h"

namespace duskmire {
namespace {

TEST(FrameTime, At800x600) {
    install_logger((render_test::test_dir() / "renderer.log").string());
    VulkanRenderer renderer(1);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(render_test::render_and_wait(renderer));

    constexpr int kFrames = 120;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        std::optional<FrameFuture> frame = render_test::render_empty_world(renderer, 0.0f, 0.0f, 100.0, 100.0);
        ASSERT_TRUE(frame.has_value()) << "frame " << i;
        ASSERT_EQ(frame->wait(), VK_SUCCESS);
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
        kFrames;
    std::cout << "Frame time at 800x600: " << milliseconds << " ms per frame over " << kFrames
              << " frames" << std::endl;
    RecordProperty("frame_ms", std::to_string(milliseconds));
    EXPECT_EQ(renderer.prep_timers().buffer_execution.sample_count(), 5u);  // 125 frames: 1 report
}

}  // namespace
}  // namespace duskmire
