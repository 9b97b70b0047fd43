#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <SDL2/SDL.h>

#include "engine/fullness_map.h"
#include "engine/material_chunks/material_chunks.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"
#include "renderer_vulkan/gpu/image_download.h"
#include "renderer_vulkan/vulkan_renderer.h"

namespace duskmire::render_test {

// The folder the harness gave this test (RENDER_TEST_DIR), else the system's temporary folder.
std::filesystem::path test_dir();

// Writes `image` as an 8-bit RGBA PNG.
void write_png(const std::filesystem::path& path, const gpu::HostImage& image);

// The 8-bit sRGB encoding of a linear value, as an sRGB attachment stores it.
uint8_t srgb_byte(float linear);

// 0xAABBGGRR, the layout of `HostImage::texel`.
constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{a} << 24;
}

// Whether every channel of `actual` lies within `tolerance` of `expected`.
bool texel_near(uint32_t actual, uint32_t expected, int tolerance);

// Texels of the rectangle [x0, x1) × [y0, y1) that are not near `expected`.
size_t count_texels_off(const gpu::HostImage& image, uint32_t expected, int tolerance, uint32_t x0,
                        uint32_t y0, uint32_t x1, uint32_t y1);
size_t count_texels_off(const gpu::HostImage& image, uint32_t expected, int tolerance);

// The backdrop's texel under window pixel (x, y): the picture covers the window from its corner,
// a picture pixel over 5 × 5 window pixels. Opaque, so the frame stores it as it is.
uint32_t backdrop_at(uint32_t x, uint32_t y);

// Texels of the rectangle [x0, x1) × [y0, y1) that do not show the backdrop.
size_t count_texels_off_backdrop(const gpu::HostImage& image, int tolerance, uint32_t x0,
                                 uint32_t y0, uint32_t x1, uint32_t y1);
size_t count_texels_off_backdrop(const gpu::HostImage& image, int tolerance);

// The window corners the editor overlay draws into: its labels and key hints at the top left,
// the mouse hints at the bottom right (both corners generously, whatever the selection shows).
struct PixelRect {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PixelRect overlay_top_left();
PixelRect overlay_bottom_right(uint32_t window_width, uint32_t window_height);

// The window away from both overlay corners, as three rectangles. The window is at least 470
// pixels high, so that the corners do not share a row.
std::array<PixelRect, 3> outside_overlay(uint32_t window_width, uint32_t window_height);

// Texels away from both overlay corners that are not near `expected`, or that do not show the
// backdrop.
size_t count_texels_off_outside_overlay(const gpu::HostImage& image, uint32_t expected,
                                        int tolerance);
size_t count_texels_off_backdrop_outside_overlay(const gpu::HostImage& image, int tolerance);

// "(r, g, b, a)" of a texel, for failure messages.
std::string texel_text(uint32_t texel);

// A world without chunks: frames of it show only what the renderer draws without one.
struct EmptyWorld {
    TileMap tiles = make_tile_map();
    WallMap walls = make_wall_map();
    FullnessMap fullness;
    MaterialChunks materials{WorldCallbacks{}, 0};
};

// `VulkanRenderer::render` of an empty world. Nothing lights it: its frames are black. A
// player's box at (-200, -200) or further out leaves the character out of the window.
std::optional<FrameFuture> render_empty_world(VulkanRenderer& renderer, float player_x,
                                              float player_y, double camera_x, double camera_y);

// Open sky over chunks -1 to 0 each way (empty tiles, no walls, zeroed fullness grids at the
// renderer's 2 light cells per tile edge): with the camera at the origin, windows of up to
// about 2000 pixels lie in full light, so their frames show what is drawn as it is drawn.
struct OpenSkyWorld : EmptyWorld {
    OpenSkyWorld();
};

// `VulkanRenderer::render` of the open sky with the camera at the origin and the player's box
// out of the window.
std::optional<FrameFuture> render_open_sky(VulkanRenderer& renderer);

// Renderer options that let a test read frames back.
RendererOptions capturing();

// Asks for the next frame's image, lets `render` draw that frame (it calls
// `VulkanRenderer::render`), waits for it and reads it back; an empty image, with the test
// failed, when no frame was submitted.
gpu::HostImage capture_frame(VulkanRenderer& renderer,
                             const std::function<std::optional<FrameFuture>()>& render);

// Renders frames until one is submitted (at most `attempts` calls), waits for it and returns
// whether one was.
bool render_and_wait(VulkanRenderer& renderer, int attempts = 1);

// Drains the renderer's events until `done` holds or about two seconds have passed; sets the
// renderer's resize flag on a size change, as the game's loop does. Returns whether `done` held.
bool pump_events_until(VulkanRenderer& renderer, const std::function<bool()>& done);

// Leaves desktop full-screen and sizes the window; waits until SDL reports the new size (and,
// with `flag_resize`, until the renderer's resize flag is set).
void resize_window(VulkanRenderer& renderer, int width, int height, bool flag_resize);

}  // namespace duskmire::render_test
