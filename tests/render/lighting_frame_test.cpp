// The renderer's frames under the lighting layer: a world without chunks has no light, and a
// window larger than the lightmap's two-by-two chunk neighbourhood is lit to its corners.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/light_position.h"
#include "platform/logger.h"
#include "render/render_harness.h"
#include "renderer_vulkan/vulkan_renderer.h"

namespace duskmire {
namespace {

using render_test::capture_frame;
using render_test::capturing;
using render_test::count_texels_off;
using render_test::rgba;
using render_test::srgb_byte;
using render_test::test_dir;

const uint32_t kDarkGrey = rgba(srgb_byte(0.1f), srgb_byte(0.1f), srgb_byte(0.1f), 255);

// Nothing shines where no chunk is: the clear colour is multiplied by black (the overlay, drawn
// after the light, aside).
TEST(LightingFrame, WorldWithoutChunksIsBlack) {
    install_logger((test_dir() / "renderer.log").string());
    VulkanRenderer renderer(1, capturing());
    const gpu::HostImage frame = capture_frame(renderer, [&] {
        return render_test::render_empty_world(renderer, 0.0f, 0.0f, 0.0, 0.0);
    });
    render_test::write_png(test_dir() / "empty_world.png", frame);
    EXPECT_EQ(render_test::count_texels_off_outside_overlay(frame, rgba(0, 0, 0, 255), 0), 0u);
}

// A window of 4100 × 2200 pixels: a lightmap of 152 × 92 tiles, more than two chunks wide.
// Open sky over the nine chunks around the origin lights every pixel of the window fully: the
// backdrop (3840 × 2160 pixels from the corner) and the clear colour beyond it show as drawn
// (the overlay's corners aside).
TEST(LightingFrame, WindowOver3360PixelsIsLitToItsCorners) {
    install_logger((test_dir() / "renderer.log").string());
    VulkanRenderer renderer(1, capturing());
    SDL_Window* window = renderer.window().handle();
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, 4100, 2200);
    ASSERT_TRUE(render_test::pump_events_until(renderer, [&] {
        const WindowSize size = renderer.window().size();
        return size.width == 4100 && size.height == 2200 && renderer.window_resized();
    }));
    render_test::EmptyWorld sky;
    for (int32_t y = -1; y <= 1; ++y) {
        for (int32_t x = -1; x <= 1; ++x) {
            sky.tiles.insert({x, y}, TileChunk({x, y}));
            sky.walls.insert({x, y}, WallChunk({x, y}));
            sky.fullness.insert({x, y}, FullnessGrid(fullness_side(2), x, y));
        }
    }
    const gpu::HostImage frame = capture_frame(renderer, [&] {
        return renderer.render(sky.tiles, sky.walls, sky.fullness, sky.materials, -200.0f,
                               -200.0f, 100.0, 100.0);
    });
    ASSERT_EQ(frame.width, 4100u);
    ASSERT_EQ(frame.height, 2200u);
    const render_test::PixelRect labels = render_test::overlay_top_left();
    const render_test::PixelRect mouse = render_test::overlay_bottom_right(4100, 2200);
    ASSERT_GE(mouse.x0, 3840u);
    EXPECT_EQ(render_test::count_texels_off_backdrop(frame, 1, labels.x1, 0, 3840, labels.y1) +
                  render_test::count_texels_off_backdrop(frame, 1, 0, labels.y1, 3840, 2160),
              0u);
    EXPECT_EQ(count_texels_off(frame, kDarkGrey, 1, 3840, 0, 4100, mouse.y0) +
                  count_texels_off(frame, kDarkGrey, 1, 3840, mouse.y0, mouse.x0, 2200) +
                  count_texels_off(frame, kDarkGrey, 1, 0, 2160, 3840, 2200),
              0u)
        << "bottom-right is " << render_test::texel_text(frame.texel(4099, 2199));
}

}  // namespace
}  // namespace duskmire
