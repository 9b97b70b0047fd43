/*
 * Shared tools for the render tests: they drive a renderer to a finished frame, read that frame
 * back and compare its pixels with expected colours. A test usually takes the options from
 * capturing(), passes a render call to capture_frame and gives the returned image to one of the
 * counting functions, which all rest on texel_near. Texels are packed with red in the lowest byte
 * and alpha in the highest. The backdrop picture and the two ready-made worlds are function-local
 * statics, built on first use and then shared by later calls.
 */
#include "render/render_harness.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <spng.h>

#include "engine/light_position.h"
#include "renderer_vulkan/layers/background_layer.h"
#include "renderer_vulkan/load_texture.h"

namespace duskmire::render_test {

std::filesystem::path test_dir() {
    const char* dir = std::getenv("RENDER_TEST_DIR");
    return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

void write_png(const std::filesystem::path& path, const gpu::HostImage& image) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> context(spng_ctx_new(SPNG_CTX_ENCODER),
                                                                spng_ctx_free);
    // A null file fails the assertion below, which returns from this function alone; the calling
    // test runs on.
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    ASSERT_NE(file, nullptr) << "cannot write " << path;
    spng_set_png_file(context.get(), file.get());
    spng_ihdr header{};
    header.width = image.width;
    header.height = image.height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(context.get(), &header);
    // SPNG_FMT_PNG takes the pixels in the header's own layout, so the buffer must hold width *
    // height * 4 bytes.
    EXPECT_EQ(spng_encode_image(context.get(), image.rgba.data(), image.rgba.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE),
              0)
        << "cannot encode " << path;
}

// Encodes a linear value with the sRGB curve, clamped to 0..1 before scaling: 0.1 becomes about
// 0.349, which rounds to 89.
uint8_t srgb_byte(float linear) {
    const float encoded = linear <= 0.0031308f ? 12.92f * linear
                                               : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(std::clamp(encoded, 0.0f, 1.0f) * 255.0f));
}

// Compares the four channels separately, alpha included, and the tolerance is inclusive: with 1,
// 89 matches 88 to 90. The channels are widened to int so that the difference can go negative.
bool texel_near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xff);
        const int e = static_cast<int>((expected >> shift) & 0xff);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

// Counts the mismatches in the half-open rectangle [x0, x1) by [y0, y1), so neighbouring
// rectangles can share an edge without counting a pixel twice. An empty rectangle gives 0, which
// passes an expectation of no mismatches.
size_t count_texels_off(const gpu::HostImage& image, uint32_t expected, int tolerance, uint32_t x0,
                        uint32_t y0, uint32_t x1, uint32_t y1) {
    size_t off = 0;
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            if (!texel_near(image.texel(x, y), expected, tolerance)) ++off;
        }
    }
    return off;
}

size_t count_texels_off(const gpu::HostImage& image, uint32_t expected, int tolerance) {
    return count_texels_off(image, expected, tolerance, 0, 0, image.width, image.height);
}

// The backdrop is drawn at five times its size from the window's corner, so window pixel (12, 7)
// shows picture texel (2, 1). The coordinates must stay below five times the picture's width and
// height, as nothing is clamped here.
uint32_t backdrop_at(uint32_t x, uint32_t y) {
    static const Picture backdrop = read_picture(BACKGROUND_TEXTURE_PATH);
    const size_t i = (static_cast<size_t>(y / 5) * backdrop.width + x / 5) * 4;
    return rgba(backdrop.rgba[i], backdrop.rgba[i + 1], backdrop.rgba[i + 2], backdrop.rgba[i + 3]);
}

size_t count_texels_off_backdrop(const gpu::HostImage& image, int tolerance, uint32_t x0,
                                 uint32_t y0, uint32_t x1, uint32_t y1) {
    size_t off = 0;
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            if (!texel_near(image.texel(x, y), backdrop_at(x, y), tolerance)) ++off;
        }
    }
    return off;
}

size_t count_texels_off_backdrop(const gpu::HostImage& image, int tolerance) {
    return count_texels_off_backdrop(image, tolerance, 0, 0, image.width, image.height);
}

PixelRect overlay_top_left() { return {0, 0, 480, 272}; }

// The subtraction is unsigned, so the window must be at least 224 by 192. At 800 by 600 the corner
// is (576, 408) to (800, 600).
PixelRect overlay_bottom_right(uint32_t window_width, uint32_t window_height) {
    return {window_width - 224, window_height - 192, window_width, window_height};
}

// Splits the rest of the window into three rectangles that don't overlap: right of the top corner,
// the full-width band between the corners, and left of the bottom corner. At 800 by 600 the band
// covers rows 272 to 407. The corners must not share rows, or the split no longer holds.
std::array<PixelRect, 3> outside_overlay(uint32_t window_width, uint32_t window_height) {
    const PixelRect top = overlay_top_left();
    const PixelRect bottom = overlay_bottom_right(window_width, window_height);
    EXPECT_LE(top.y1, bottom.y0) << "the window is too low for the overlay's corners";
    return {{{top.x1, 0, window_width, top.y1},
             {0, top.y1, window_width, bottom.y0},
             {0, bottom.y0, bottom.x0, window_height}}};
}

size_t count_texels_off_outside_overlay(const gpu::HostImage& image, uint32_t expected,
                                        int tolerance) {
    size_t off = 0;
    for (const PixelRect& r : outside_overlay(image.width, image.height)) {
        off += count_texels_off(image, expected, tolerance, r.x0, r.y0, r.x1, r.y1);
    }
    return off;
}

size_t count_texels_off_backdrop_outside_overlay(const gpu::HostImage& image, int tolerance) {
    size_t off = 0;
    for (const PixelRect& r : outside_overlay(image.width, image.height)) {
        off += count_texels_off_backdrop(image, tolerance, r.x0, r.y0, r.x1, r.y1);
    }
    return off;
}

std::string texel_text(uint32_t texel) {
    return "(" + std::to_string(texel & 0xff) + ", " + std::to_string((texel >> 8) & 0xff) + ", " +
           std::to_string((texel >> 16) & 0xff) + ", " + std::to_string(texel >> 24) + ")";
}

std::optional<FrameFuture> render_empty_world(VulkanRenderer& renderer, float player_x,
                                              float player_y, double camera_x, double camera_y) {
    static const EmptyWorld world;
    return renderer.render(world.tiles, world.walls, world.fullness, world.materials, player_x,
                           player_y, camera_x, camera_y);
}

// Fills the four chunks that meet at the origin, so the view at camera (0, 0) has chunks on each
// side of it. Chunks must exist for light to reach the scene, even when no tile is placed in them.
OpenSkyWorld::OpenSkyWorld() {
    for (int32_t y = -1; y <= 0; ++y) {
        for (int32_t x = -1; x <= 0; ++x) {
            tiles.insert({x, y}, TileChunk({x, y}));
            walls.insert({x, y}, WallChunk({x, y}));
            fullness.insert({x, y}, FullnessGrid(fullness_side(2), x, y));
        }
    }
}

std::optional<FrameFuture> render_open_sky(VulkanRenderer& renderer) {
    static const OpenSkyWorld world;
    return renderer.render(world.tiles, world.walls, world.fullness, world.materials, -200.0f,
                           -200.0f, 0.0, 0.0);
}

RendererOptions capturing() {
    RendererOptions options;
    options.frame_capture = true;
    return options;
}

// The capture must be requested before the render call, and the frame must be finished before its
// image is taken. Failures are recorded without stopping, and a missing image comes back as a
// default HostImage, so callers do well to assert the size first.
gpu::HostImage capture_frame(VulkanRenderer& renderer,
                             const std::function<std::optional<FrameFuture>()>& render) {
    renderer.capture_next_frame();
    std::optional<FrameFuture> frame = render();
    EXPECT_TRUE(frame.has_value());
    if (frame) {
        EXPECT_EQ(frame->wait(), VK_SUCCESS);
    }
    std::optional<gpu::HostImage> image = renderer.take_captured_frame();
    EXPECT_TRUE(image.has_value());
    return image ? *image : gpu::HostImage{};
}

// A render call may yield no frame, so it is tried up to `attempts` times, stopping at the first
// frame obtained. A failed wait is recorded as a test failure but still returns true.
bool render_and_wait(VulkanRenderer& renderer, int attempts) {
    for (int i = 0; i < attempts; ++i) {
        std::optional<FrameFuture> frame = render_empty_world(renderer, 0.0f, 0.0f, 0.0, 0.0);
        if (frame) {
            EXPECT_EQ(frame->wait(), VK_SUCCESS);
            return true;
        }
    }
    return false;
}

bool pump_events_until(VulkanRenderer& renderer, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        // The queue is drained before `done` is asked, so the condition sees the effect of all
        // pending events. Size changes are passed on to the renderer here, which lets callers wait
        // for window_resized().
        while (const std::optional<SDL_Event> event = renderer.event_pump().poll_event()) {
            if (event->type == SDL_WINDOWEVENT &&
                event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                renderer.set_window_resized();
            }
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check, for a condition that came true during the final sleep.
    return done();
}

void resize_window(VulkanRenderer& renderer, int width, int height, bool flag_resize) {
    SDL_Window* window = renderer.window().handle();
    // Fullscreen is left first, since the new size applies to the windowed state.
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, width, height);
    const bool resized = pump_events_until(renderer, [&] {
        const WindowSize size = renderer.window().size();
        return size.width == static_cast<uint32_t>(width) &&
               size.height == static_cast<uint32_t>(height) &&
               (!flag_resize || renderer.window_resized());
    });
    ASSERT_TRUE(resized) << "the window did not reach " << width << " x " << height;
}

}  // namespace duskmire::render_test
