// The lighting layer: its sizes, the upload window and the projection on the processor; then
// drawn offscreen on the first Vulkan device (Mesa's software rasteriser in CI) with the
// validation layer on, any message of which fails the test, and the pixels read back.
#include "renderer_vulkan/lighting/lighting_layer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer_vulkan/gpu/framebuffer.h"
#include "renderer_vulkan/gpu/image_download.h"
#include "renderer_vulkan/layers/tile_layer.h"
#include "renderer_vulkan/support/gpu_suite.h"
#include "renderer_vulkan/support/headless_gpu.h"
#include "renderer_vulkan/support/layer_frame.h"
#include "renderer_vulkan/support/light_world.h"

namespace duskmire {
namespace {

using testing_support::LightWorld;

constexpr uint8_t kQualityM2 = 1;

std::array<float, 2> to_pixel(const Mat4& projection, float u, float v, float w, float h) {
    const Vec4 clip = mat4_apply(projection, {u, v, 0.0f, 1.0f});
    return {(clip[0] + 1.0f) * w / 2.0f, (clip[1] + 1.0f) * h / 2.0f};
}

// 800 × 600 at m = 2: a view of 28 × 22 tiles, a lightmap of 96 × 84 cells of which cells 20
// to 75 and 20 to 63 are uploaded into 56 × 44 texels.
TEST(LightingSizes, ViewLightmapAndUploadAt800x600) {
    EXPECT_EQ(lighting_view_tiles(800.0f), 28u);
    EXPECT_EQ(lighting_view_tiles(600.0f), 22u);
    EXPECT_EQ(lighting_view_tiles(801.0f), 29u);
    EXPECT_EQ(lighting_view_tiles(0.0f), 3u);
    const LightmapScreen lightmap(28, 22, kQualityM2, 0, 0);
    EXPECT_EQ(lightmap.width(), 96u);
    EXPECT_EQ(lightmap.height(), 84u);
    EXPECT_EQ(light_upload_size(lightmap), (LightUploadSize{56, 44}));
}

TEST(LightingUpload, TexelsShowTheViewWithoutTheMarginAndAreOpaque) {
    LightWorld world(2);
    world.add_chunks({{0, 0}});
    world.put_walls(0, 0, 127, 127);
    for (int64_t x = 0; x < 128; ++x) world.put_fire(x, x / 2, x % 4);  // a varied pattern
    LightmapScreen lightmap(28, 22, kQualityM2, 5, 3);
    lightmap.scan_pass(world.tiles, world.walls, world.fullness);
    const LightUploadSize size = light_upload_size(lightmap);
    std::vector<uint32_t> texels(size.width * size.height, 0);
    copy_light_upload(lightmap, texels);
    for (uint32_t row = 0; row < size.height; ++row) {
        for (uint32_t column = 0; column < size.width; ++column) {
            const LightColor light = lightmap.light_at(20 + column, 20 + row);
            const uint32_t expected = light[0] | light[1] << 8 | light[2] << 16 | 0xff000000u;
            ASSERT_EQ(texels[row * size.width + column], expected) << column << ", " << row;
        }
    }
}

// Each row's span of texels that are not full light and each black texel, found while the
// texels are written.
TEST(LightingUpload, RowSpansHoldTheTexelsWithoutFullLight) {
    LightWorld world(2);
    world.add_chunks(-1, 0, -1, 0);
    // Open sky everywhere but one stone block with a wall behind it, deep enough to be dark.
    for (int64_t y = 12; y < 20; ++y) {
        for (int64_t x = 10; x < 16; ++x) {
            world.put_tile(x, y, TileKind::Stone);
            world.put_wall(x, y);
        }
    }
    LightmapScreen lightmap(28, 22, kQualityM2, -10, -10);
    lightmap.scan_pass(world.tiles, world.walls, world.fullness);
    const LightUploadSize size = light_upload_size(lightmap);
    std::vector<uint32_t> texels(size.width * size.height, 0);
    std::vector<TexelSpan> spans(size.height);
    std::vector<uint8_t> black(size.width * size.height, 2);
    copy_light_upload(lightmap, texels, spans, black);
    for (uint32_t row = 0; row < size.height; ++row) {
        uint32_t first = size.width;
        uint32_t end = 0;
        for (uint32_t column = 0; column < size.width; ++column) {
            const uint32_t texel = texels[row * size.width + column];
            if (texel != 0xffffffffu) {
                first = std::min(first, column);
                end = column + 1;
            }
            EXPECT_EQ(black[row * size.width + column], texel == 0xff000000u ? 1 : 0);
        }
        const TexelSpan expected = end == 0 ? TexelSpan{} : TexelSpan{first, end};
        EXPECT_EQ(spans[row], expected) << "row " << row;
    }
    // The block's tiles 10 to 15 across and 12 to 19 down are texels 20 to 31 and 24 to 39,
    // and light spreads a little around it.
    EXPECT_TRUE(spans[0].empty());
    EXPECT_LE(spans[30].first, 20u);
    EXPECT_GE(spans[30].end, 32u);
    EXPECT_LT(spans[30].end, size.width);
}

// The linear filter reads each pixel's texel and its eight neighbours at most, wrapping around
// the image's edges; rows with the same columns become one rectangle.
TEST(LightingDrawRects, CoverEveryTexelWhoseNeighbourhoodLacksFullLight) {
    struct Case {
        const char* name;
        std::vector<TexelSpan> spans;  // per row, width 10
        std::vector<LightTexelRect> rects;
    };
    const std::vector<Case> cases = {
        {"full light everywhere", std::vector<TexelSpan>(6), {}},
        {"one texel inside", {{}, {}, {4, 5}, {}, {}, {}}, {{3, 1, 6, 4}}},
        {"rows of different widths",
         {{}, {}, {4, 5}, {2, 7}, {}, {}, {}},
         {{3, 1, 6, 2}, {1, 2, 8, 5}}},
        {"the left edge reaches the right column", {{}, {}, {0, 2}, {}, {}, {}},
         {{0, 1, 10, 4}}},
        {"the right edge reaches the left column", {{}, {}, {9, 10}, {}, {}, {}},
         {{0, 1, 10, 4}}},
        {"the top row reaches the bottom row", {{5, 6}, {}, {}, {}, {}, {}},
         {{4, 0, 7, 2}, {4, 5, 7, 6}}},
        {"no light anywhere", std::vector<TexelSpan>(4, TexelSpan{0, 10}), {{0, 0, 10, 4}}},
    };
    for (const Case& c : cases) {
        std::vector<LightTexelRect> rects{{1, 2, 3, 4}};  // replaced
        light_draw_rects(c.spans, 10, rects);
        EXPECT_EQ(rects, c.rects) << c.name;
    }
}

// A rectangle's pixels from the quad's offset, 16 pixels a texel at m = 2, cut to the window.
TEST(LightingDrawRects, ScissorIsTheRectanglesPixelsInsideTheWindow) {
    const WindowPixelPosition offset{-68, -50};
    const auto scissor = [&](LightTexelRect rect) {
        const std::optional<VkRect2D> cut = light_scissor(rect, offset, 16, 800.0f, 600.0f);
        return cut ? std::array<int64_t, 4>{cut->offset.x, cut->offset.y, cut->extent.width,
                                            cut->extent.height}
                   : std::array<int64_t, 4>{};
    };
    EXPECT_EQ(scissor({10, 5, 12, 9}), (std::array<int64_t, 4>{92, 30, 32, 64}));
    EXPECT_EQ(scissor({0, 0, 56, 44}), (std::array<int64_t, 4>{0, 0, 800, 600}));
    const auto outside = [&](LightTexelRect rect) {
        return !light_scissor(rect, offset, 16, 800.0f, 600.0f).has_value();
    };
    EXPECT_TRUE(outside({0, 0, 4, 44}));    // columns left of the window (pixels -68 to -5)
    EXPECT_TRUE(outside({0, 41, 56, 44}));  // rows below it (pixels 606 to 653)
}

// A 20 × 12 texel upload at 16 pixels a texel (a 320 × 192 pixel quad) over a window of 4 × 2
// blocks: a block is dark when every texel that its pixels' filter reads is black.
TEST(LightingDarkBlocks, AreWholeBlocksWhoseNeighbourhoodIsBlack) {
    constexpr LightUploadSize kSize{20, 12};
    struct Case {
        const char* name;
        uint8_t black;  // every texel's flag, but
        std::vector<std::pair<uint32_t, uint32_t>> lit;  // these texels, which are not black
        WindowPixelPosition offset;
        float window_width, window_height;
        std::vector<std::array<int64_t, 4>> blocks;  // x, y, width, height
    };
    const std::vector<Case> cases = {
        {"all black", 1, {}, {-16, -16}, 256, 128, {{0, 0, 256, 128}}},
        // Block (2, 0) reads texels 8 to 13 across and 0 to 5 down.
        {"one lit texel", 1, {{10, 3}}, {-16, -16}, 256, 128, {{0, 0, 128, 64}, {0, 64, 256, 64}}},
        {"a texel just below the blocks' reach", 1, {{14, 10}}, {-16, -16}, 256, 128,
         {{0, 0, 256, 128}}},
        // With the quad at the window's corner, block (0, 0) reads column −1: the last one.
        {"the filter wraps around the edges", 1, {{19, 1}}, {0, 0}, 256, 128,
         {{64, 0, 192, 64}, {0, 64, 256, 64}}},
        {"pixels off the quad are not darkened", 1, {}, {20, 0}, 256, 128, {{64, 0, 192, 128}}},
        {"blocks cut by the window's edge are left out", 1, {}, {-16, -16}, 300, 150,
         {{0, 0, 256, 128}}},
        {"everything lit", 0, {}, {-16, -16}, 256, 128, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> black(kSize.width * kSize.height, c.black);
        for (const auto& [column, row] : c.lit) black[row * kSize.width + column] = 0;
        std::vector<VkRect2D> rects{{{1, 2}, {3, 4}}};  // replaced
        light_dark_blocks(black, kSize, c.offset, 16, c.window_width, c.window_height, rects);
        std::vector<std::array<int64_t, 4>> blocks;
        for (const VkRect2D& rect : rects) {
            blocks.push_back({rect.offset.x, rect.offset.y, rect.extent.width, rect.extent.height});
        }
        EXPECT_EQ(blocks, c.blocks) << c.name;
    }
}

// The quad spans the view's tiles from the visible area's offset: texel boundaries fall on the
// tile layer's tile boundaries, wherever the camera's fraction puts the offset.
TEST(LightingProjection, QuadLiesExactlyOverTheTileLayersTiles) {
    for (const uint8_t quality : {0, 1, 2}) {
        const LightmapScreen lightmap(28, 22, quality, 0, 0);
        const uint64_t m = lightmap.light_multiplier();
        for (const WindowPixelPosition offset :
             {WindowPixelPosition{-68, -50}, WindowPixelPosition{-95, -33}, WindowPixelPosition{-64, -64}}) {
            const Mat4 light = lighting_projection(offset, lightmap, 800, 600);
            const Mat4 tiles = tile_push_constants({28, 22}, offset, 800, 600).projection;
            for (const auto& [tx, ty] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{13, 7},
                                         std::pair{28, 22}}) {
                const float u = static_cast<float>(tx) / 28.0f;
                const float v = static_cast<float>(ty) / 22.0f;
                const auto light_pixel = to_pixel(light, u, v, 800, 600);
                const auto tile_pixel =
                    to_pixel(tiles, static_cast<float>(tx), static_cast<float>(ty), 800, 600);
                EXPECT_NEAR(light_pixel[0], tile_pixel[0], 1e-3) << int{quality} << " " << tx;
                EXPECT_NEAR(light_pixel[1], tile_pixel[1], 1e-3) << int{quality} << " " << ty;
            }
            // One texel is 32 / m pixels.
            const auto first = to_pixel(light, 0, 0, 800, 600);
            const auto second = to_pixel(light, 1.0f / static_cast<float>(28 * m), 0, 800, 600);
            EXPECT_NEAR(second[0] - first[0], 32.0f / static_cast<float>(m), 1e-3);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// On the device.

float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
uint8_t linear_to_srgb_byte(float c) {
    const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(std::clamp(s, 0.0f, 1.0f) * 255.0f));
}

// White under the light: the frame then shows the light itself. Alpha 1, as the main pass
// clears it and the world layers leave it: where the light is full the layer draws nothing.
constexpr VkClearColorValue kWhiteClear{{1.0f, 1.0f, 1.0f, 1.0f}};

class LightingLayerRendering : public testing_support::GpuSuite {
protected:
    // A window-sized target of the render pass.
    void make_target(uint32_t width, uint32_t height) {
        width_ = width;
        height_ = height;
        target_ = gpu::Image::create(
            *gpu_->memory_allocator,
            {testing_support::kFrameFormat,
             {width, height},
             VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT});
        framebuffer_ = gpu::Framebuffer::create(gpu_->render_pass, gpu::ImageView::create(target_));
    }

    std::unique_ptr<LightingLayer> make_layer(uint32_t width, uint32_t height, uint8_t quality) {
        make_target(width, height);
        return std::make_unique<LightingLayer>(
            gpu_->context(static_cast<float>(width), static_cast<float>(height)), quality);
    }

    void resize(LightingLayer& layer, uint32_t width, uint32_t height) {
        make_target(width, height);
        layer.resize(static_cast<float>(width), static_cast<float>(height),
                     *gpu_->descriptor_set_allocator, *gpu_->command_buffer_allocator,
                     *gpu_->memory_allocator);
    }

    // The target cleared to `clear`, the light drawn over it, read back.
    gpu::HostImage draw(const LightingLayer& layer, const VkClearColorValue& clear = kWhiteClear) {
        gpu::CommandBufferBuilder builder(*gpu_->command_buffer_allocator,
                                          gpu_->queue->family_index(),
                                          gpu::CommandBufferUsage::OneTimeSubmit);
        builder.begin_render_pass(framebuffer_, clear);
        layer.draw(*gpu_->memory_allocator, static_cast<float>(width_),
                   static_cast<float>(height_), builder);
        builder.end_render_pass();
        std::shared_ptr<gpu::Buffer> pixels =
            gpu::record_download(builder, *gpu_->memory_allocator, target_);
        gpu::submit_and_wait(*gpu_->queue, builder.build(), "draw the light");
        return gpu::read_download(*pixels, testing_support::kFrameFormat, {width_, height_});
    }

    static void update(LightingLayer& layer, const LightWorld& world, double camera_x,
                       double camera_y) {
        layer.update(compute_visible_area(camera_x, camera_y, VISIBLE_MARGIN_TILES), world.tiles,
                     world.walls, world.fullness);
    }

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::shared_ptr<gpu::Image> target_;
    std::shared_ptr<gpu::Framebuffer> framebuffer_;
};

constexpr uint32_t kOpaqueBlack = 0xff000000u;
constexpr uint32_t kOpaqueWhite = 0xffffffffu;

size_t pixels_not(const gpu::HostImage& image, uint32_t expected) {
    size_t off = 0;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) off += image.texel(x, y) != expected;
    }
    return off;
}

TEST_F(LightingLayerRendering, ImageIsOpaqueBlackAfterConstructionAndAfterEveryResize) {
    std::unique_ptr<LightingLayer> layer = make_layer(256, 160, kQualityM2);
    EXPECT_EQ(pixels_not(draw(*layer), kOpaqueBlack), 0u);

    LightWorld sky(2);
    sky.add_chunks(-1, 0, -1, 0);
    update(*layer, sky, 0.0, 0.0);
    EXPECT_EQ(pixels_not(draw(*layer), kOpaqueWhite), 0u);

    resize(*layer, 320, 224);
    EXPECT_EQ(layer->upload_size(), (LightUploadSize{26, 20}));
    EXPECT_EQ(pixels_not(draw(*layer), kOpaqueBlack), 0u);
    update(*layer, sky, 0.0, 0.0);
    EXPECT_EQ(pixels_not(draw(*layer), kOpaqueWhite), 0u);
}

// The start of a cave world at m = 2: stone behind walls everywhere but a shaft of open sky at
// tiles (1..3, 1..3) and a torch at tile (12, 4). With the camera at (64, 64) tile t lies at
// window pixel 32 t − 64. A light cell spans 16 pixels, and the 16 pixels at the middle of a
// tile whose light cells are all alike show exactly their light: the sky's 255, the torch's
// colour, and, 14 tiles below the shaft, nothing.
class LitCave : public LightingLayerRendering {
protected:
    LitCave() : world(2) {
        world.add_chunks(-1, 0, -1, 0);
        for (int64_t y = -10; y < 60; ++y) {
            for (int64_t x = -10; x < 60; ++x) {
                world.put_tile(x, y, TileKind::Stone);
                world.put_wall(x, y);
            }
        }
        for (int64_t y = 1; y <= 3; ++y) {
            for (int64_t x = 1; x <= 3; ++x) {
                world.put_tile(x, y, TileKind::Empty);
                get_wall_mut(world.walls, {x, y})->wall_id = NO_WALL;
            }
        }
        world.put_tile(12, 4, TileKind::Torch);
    }

    // The middle 16 × 16 pixels of tile (tx, ty) for the camera at (64, 64).
    static std::pair<uint32_t, uint32_t> tile_middle(int64_t tx, int64_t ty) {
        return {static_cast<uint32_t>(32 * tx - 64 + 8), static_cast<uint32_t>(32 * ty - 64 + 8)};
    }

    static size_t middle_pixels_not(const gpu::HostImage& image, int64_t tx, int64_t ty,
                                    std::array<int, 3> expected, int tolerance = 1) {
        const auto [x0, y0] = tile_middle(tx, ty);
        size_t off = 0;
        for (uint32_t y = y0; y < y0 + 16; ++y) {
            for (uint32_t x = x0; x < x0 + 16; ++x) {
                const uint32_t texel = image.texel(x, y);
                for (int c = 0; c < 3; ++c) {
                    off += std::abs(static_cast<int>((texel >> (8 * c)) & 0xff) - expected[c]) >
                           tolerance;
                }
            }
        }
        return off;
    }

    LightWorld world;
};

TEST_F(LitCave, FullLightKeepsThePixelsNoLightBlackensThemATorchTintsThem) {
    std::unique_ptr<LightingLayer> layer = make_layer(800, 600, kQualityM2);
    update(*layer, world, 64.0, 64.0);
    ASSERT_EQ(layer->view_offset(), (WindowPixelPosition{-64, -64}));

    // Over white the frame shows the light itself, opaque.
    // Most of the cave is dark: whole blocks of it are written black after the light.
    EXPECT_FALSE(layer->dark_blocks().empty());
    const gpu::HostImage light = draw(*layer);
    testing_support::write_png(std::filesystem::path(::testing::TempDir()) / "lit_cave.png", light);
    EXPECT_EQ(middle_pixels_not(light, 2, 2, {255, 255, 255}), 0u);
    EXPECT_EQ(middle_pixels_not(light, 12, 4, {255, 219, 143}), 0u);
    EXPECT_EQ(middle_pixels_not(light, 2, 17, {0, 0, 0}, 0), 0u);
    for (uint32_t y = 0; y < light.height; ++y) {
        for (uint32_t x = 0; x < light.width; ++x) {
            ASSERT_EQ(light.texel(x, y) >> 24, 255u) << "alpha at " << x << ", " << y;
        }
    }

    // Over a colour: unchanged under full light, black under none, and under the torch red
    // stays while green and blue (blue most) are taken down: towards orange.
    const std::array<float, 3> under{0.2f, 0.5f, 0.8f};
    const gpu::HostImage frame = draw(*layer, {{under[0], under[1], under[2], 1.0f}});
    const auto encoded = [&](std::array<float, 3> light_bytes) {
        std::array<int, 3> bytes{};
        for (int c = 0; c < 3; ++c) {
            bytes[c] = linear_to_srgb_byte(srgb_to_linear(light_bytes[c] / 255.0f) * under[c]);
        }
        return bytes;
    };
    EXPECT_EQ(middle_pixels_not(frame, 2, 2, encoded({255, 255, 255})), 0u);
    EXPECT_EQ(middle_pixels_not(frame, 2, 17, {0, 0, 0}, 0), 0u);
    const std::array<int, 3> torch = encoded({255, 219, 143});
    EXPECT_EQ(middle_pixels_not(frame, 12, 4, torch), 0u);
    const std::array<int, 3> plain = encoded({255, 255, 255});
    EXPECT_EQ(torch[0], plain[0]);
    EXPECT_LT(torch[1], plain[1]);
    EXPECT_LT(static_cast<float>(torch[2]) / plain[2], static_cast<float>(torch[1]) / plain[1]);
}

// Every pixel of the frame as the linear filter makes it from the uploaded texels with the
// quad's corner at `offset`: in linear light, between the four texels around the pixel's
// centre, repeating at the image's edges.
std::vector<std::array<float, 3>> expected_light(const LightingLayer& layer, WindowPixelPosition offset,
                                                 uint32_t width, uint32_t height) {
    const LightmapScreen& lightmap = layer.lightmap();
    const LightUploadSize size = layer.upload_size();
    const uint64_t margin = LightmapScreen::MARGIN_TILES * lightmap.light_multiplier();
    const double texel_pixels = 32.0 / static_cast<double>(lightmap.light_multiplier());
    const auto texel = [&](int64_t column, int64_t row, int c) {
        const int64_t w = size.width;
        const int64_t h = size.height;
        const LightColor light = lightmap.light_at(margin + static_cast<uint64_t>((column % w + w) % w),
                                                   margin + static_cast<uint64_t>((row % h + h) % h));
        return srgb_to_linear(light[c] / 255.0f);
    };
    std::vector<std::array<float, 3>> pixels(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
        const double t = (y + 0.5 - static_cast<double>(offset.y)) / texel_pixels - 0.5;
        const int64_t row = static_cast<int64_t>(std::floor(t));
        const float b = static_cast<float>(t - std::floor(t));
        for (uint32_t x = 0; x < width; ++x) {
            const double s = (x + 0.5 - static_cast<double>(offset.x)) / texel_pixels - 0.5;
            const int64_t column = static_cast<int64_t>(std::floor(s));
            const float a = static_cast<float>(s - std::floor(s));
            for (int c = 0; c < 3; ++c) {
                const float top = texel(column, row, c) * (1 - a) + texel(column + 1, row, c) * a;
                const float bottom =
                    texel(column, row + 1, c) * (1 - a) + texel(column + 1, row + 1, c) * a;
                pixels[size_t{y} * width + x][c] = top * (1 - b) + bottom * b;
            }
        }
    }
    return pixels;
}

// Bytes of `image` that differ from the expected light by more than 2.
size_t bytes_off(const gpu::HostImage& image, const std::vector<std::array<float, 3>>& expected) {
    size_t off = 0;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t texel = image.texel(x, y);
            for (int c = 0; c < 3; ++c) {
                const int want = linear_to_srgb_byte(expected[size_t{y} * image.width + x][c]);
                off += std::abs(static_cast<int>((texel >> (8 * c)) & 0xff) - want) > 2;
            }
        }
    }
    return off;
}

// As the camera moves by fractions of a tile, the light stays on its tiles: every pixel shows
// the filtered light of the quad placed at the visible area's offset (the tile layer's), and
// the same light placed one pixel off would differ.
TEST_F(LitCave, LightStaysOnItsTilesWhileTheCameraMovesByFractions) {
    for (const uint8_t quality : {0, 1}) {
        LightWorld cave(uint64_t{1} << quality);
        cave.add_chunks(-1, 0, -1, 0);
        for (int64_t y = -10; y < 40; ++y) {
            for (int64_t x = -10; x < 40; ++x) {
                cave.put_tile(x, y, (x * 7 + y * 3) % 11 < 6 ? TileKind::Stone : TileKind::Empty);
                if ((x / 5 + y / 4) % 3 != 0) cave.put_wall(x, y);
            }
        }
        cave.put_tile(9, 6, TileKind::Torch);
        std::unique_ptr<LightingLayer> layer = make_layer(480, 320, quality);
        for (const auto& [camera_x, camera_y] : {std::pair{64.0, 64.0}, std::pair{70.5, 81.25},
                                                 std::pair{93.75, 66.9}, std::pair{-7.3, 12.6}}) {
            SCOPED_TRACE(std::to_string(camera_x) + ", " + std::to_string(camera_y) + " at m = " +
                         std::to_string(uint64_t{1} << quality));
            update(*layer, cave, camera_x, camera_y);
            const WindowPixelPosition offset =
                compute_visible_area(camera_x, camera_y, VISIBLE_MARGIN_TILES).offset;
            ASSERT_EQ(layer->view_offset(), offset);
            const gpu::HostImage frame = draw(*layer);
            EXPECT_EQ(bytes_off(frame, expected_light(*layer, offset, 480, 320)), 0u);
            const size_t right = bytes_off(frame, expected_light(*layer, {offset.x + 1, offset.y}, 480, 320));
            const size_t up = bytes_off(frame, expected_light(*layer, {offset.x, offset.y - 1}, 480, 320));
            EXPECT_GT(right, 5000u);
            EXPECT_GT(up, 5000u);
        }
    }
}

// A window of 4100 × 2200 pixels: the lightmap spans three chunks each way and lights all of it.
TEST_F(LightingLayerRendering, WindowOver3360PixelsIsLitToItsFarCorner) {
    std::unique_ptr<LightingLayer> layer = make_layer(4100, 2200, 2);
    EXPECT_EQ(layer->upload_size(), (LightUploadSize{132 * 4, 72 * 4}));
    LightWorld sky(4);
    sky.add_chunks(-1, 1, -1, 1);
    update(*layer, sky, 100.0, 100.0);
    EXPECT_EQ(pixels_not(draw(*layer), kOpaqueWhite), 0u);

    // Stone behind walls from tile 110 to 200 across, 10 to 60 down: dark deep inside it, at
    // the window's right edge in chunk (1, 0); the far corner below it open sky.
    for (int64_t y = 10; y <= 60; ++y) {
        for (int64_t x = 110; x <= 200; ++x) {
            sky.put_tile(x, y, TileKind::Stone);
            sky.put_wall(x, y);
        }
    }
    update(*layer, sky, 100.0, 100.0);
    const gpu::HostImage frame = draw(*layer);
    EXPECT_EQ(frame.texel(130 * 32 - 100 + 16, 35 * 32 - 100 + 16), kOpaqueBlack);
    EXPECT_EQ(frame.texel(100, 1000), kOpaqueWhite);
    EXPECT_EQ(frame.texel(4099, 2199), kOpaqueWhite);
}

}  // namespace
}  // namespace duskmire
