/*
 * Pins the display names that the two timer factories give their timers, so that a swapped or
 * renamed label fails a test.
 */
#include "renderer_vulkan/frame_timers.h"

#include <gtest/gtest.h>

namespace duskmire {
namespace {

TEST(FrameTimers, DrawTimersCarryTheirNames) {
    const DrawTimers timers = create_draw_timers();
    EXPECT_EQ(timers.tile.name(), "Tile Draw");
    EXPECT_EQ(timers.tile_back.name(), "Tile Draw Back");
    EXPECT_EQ(timers.wall.name(), "Wall Draw");
    EXPECT_EQ(timers.light.name(), "Light Draw");
    EXPECT_EQ(timers.player.name(), "Player Draw");
    EXPECT_EQ(timers.material.name(), "Material Draw");
    EXPECT_EQ(timers.background.name(), "Background Draw");
    // A new timer starts with no samples; of the draw timers, the tile timer stands for the rest
    // here.
    EXPECT_EQ(timers.tile.sample_count(), 0u);
}

// Besides the preparation of the layers, this group times three steps of the frame itself:
// obtaining the image, updating the framebuffer and executing the buffer.
TEST(FrameTimers, PrepTimersCarryTheirNames) {
    const PrepTimers timers = create_prep_timers();
    EXPECT_EQ(timers.tile.name(), "Tile Prep");
    EXPECT_EQ(timers.wall.name(), "Wall Prep");
    EXPECT_EQ(timers.light.name(), "Light Prep");
    EXPECT_EQ(timers.player.name(), "Player Prep");
    EXPECT_EQ(timers.material.name(), "Material Prep");
    EXPECT_EQ(timers.obtain_image.name(), "Obtain Image");
    EXPECT_EQ(timers.update_framebuffer.name(), "Update Framebuffer");
    EXPECT_EQ(timers.buffer_execution.name(), "Buffer Execution");
}

}  // namespace
}  // namespace duskmire
