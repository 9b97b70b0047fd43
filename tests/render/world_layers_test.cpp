// The renderer drawing a small world under an open sky through its layers: a known block, a
// torch, water, a masked stone block with mask cells under its left half only, and mask cells
// without a block, all over the backdrop and under the light. The frame and the mask image are
// read back and checked pixel by pixel.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/light_position.h"
#include "engine/material_color.h"
#include "engine/material_kind.h"
#include "engine/world_gen.h"
#include "platform/chacha.h"
#include "platform/logger.h"
#include "render/render_harness.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/vulkan_renderer.h"

namespace duskmire {
namespace {

using render_test::rgba;
using render_test::test_dir;
using render_test::texel_near;
using render_test::texel_text;

constexpr int kTolerance = 2;
const Material kWater = Material::water({FlowDirection::Right});
const Material kMaskKeep = Material::plain(MaterialTag::MaskKeep);

float srgb_to_linear(uint32_t byte) {
    const float c = static_cast<float>(byte) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// `color` (0xAABBGGRR) drawn with alpha blending over the opaque backdrop at window pixel
// (x, y), as the sRGB swapchain image stores it: colour and alpha alike are source × source
// alpha + destination × (1 − source alpha).
uint32_t over_backdrop(uint32_t color, uint32_t x, uint32_t y) {
    const uint32_t under = render_test::backdrop_at(x, y);
    const float alpha = static_cast<float>(color >> 24) / 255.0f;
    std::array<uint8_t, 3> channels{};
    for (int i = 0; i < 3; ++i) {
        const float source = srgb_to_linear((color >> (8 * i)) & 0xff);
        const float destination = srgb_to_linear((under >> (8 * i)) & 0xff);
        channels[i] = render_test::srgb_byte(source * alpha + destination * (1.0f - alpha));
    }
    const float stored_alpha = alpha * alpha + (1.0f - alpha);
    return rgba(channels[0], channels[1], channels[2],
                static_cast<uint8_t>(std::lround(stored_alpha * 255.0f)));
}

// Red, green and blue of the light a pixel lies under, as bytes.
using Light = std::array<float, 3>;
constexpr Light kFullLight{255, 255, 255};

// `color` (0xAABBGGRR) as the lighting leaves it: each channel times the light's, in linear
// light, and opaque (the light's blending keeps the larger alpha, and the light is opaque).
uint32_t lit(uint32_t color, Light light) {
    std::array<uint8_t, 3> channels{};
    for (int i = 0; i < 3; ++i) {
        channels[i] = render_test::srgb_byte(srgb_to_linear((color >> (8 * i)) & 0xff) *
                                             srgb_to_linear(static_cast<uint32_t>(light[i])));
    }
    return rgba(channels[0], channels[1], channels[2], 255);
}

// The pixel (u, v) of frame `frame` of a strip of `frames` frames.
uint32_t strip_texel(const Picture& strip, uint32_t frames, uint32_t frame, uint32_t u, uint32_t v) {
    const size_t i = (static_cast<size_t>(v) * strip.width + frame * (strip.width / frames) + u) * 4;
    return rgba(strip.rgba[i], strip.rgba[i + 1], strip.rgba[i + 2], strip.rgba[i + 3]);
}

// The part of a tile's 32 by 32 pixels that a check looks at: [x0, x1) × [y0, y1).
struct TilePart {
    uint32_t x0 = 0, x1 = 32, y0 = 0, y1 = 32;
};

// Pixels of `part` of the 32 by 32 square at window pixel (x0, y0) that do not show frame
// `frame` of `strip` over the backdrop, under `light`.
size_t pixels_off_frame(const gpu::HostImage& image, uint32_t x0, uint32_t y0, const Picture& strip,
                        uint32_t frames, uint32_t frame, TilePart part = {},
                        Light light = kFullLight) {
    const uint32_t frame_width = strip.width / frames;
    size_t off = 0;
    for (uint32_t y = part.y0; y < part.y1; ++y) {
        for (uint32_t x = part.x0; x < part.x1; ++x) {
            const uint32_t expected = lit(
                over_backdrop(strip_texel(strip, frames, frame, x * frame_width / 32,
                                          y * strip.height / 32),
                              x0 + x, y0 + y),
                light);
            off += !texel_near(image.texel(x0 + x, y0 + y), expected, kTolerance);
        }
    }
    return off;
}

class WorldLayers : public ::testing::Test {
protected:
    // Open sky over chunks -1 to 0 each way: the window, its margins and the lightmap's. The
    // fullness grids stay zeroed (the cells below are written without the listener).
    WorldLayers() {
        for (int32_t y = -1; y <= 0; ++y) {
            for (int32_t x = -1; x <= 0; ++x) {
                tiles_.insert({x, y}, TileChunk({x, y}));
                walls_.insert({x, y}, WallChunk({x, y}));
                fullness_.insert({x, y}, FullnessGrid(fullness_side(2), x, y));
            }
        }
        materials_.chunks.insert({0, 0}, MaterialChunk(0, 0));
    }

    void put_tile(int64_t x, int64_t y, TileType type, uint8_t style,
                  TileMask mask = TileMask::no()) {
        *get_tile_mut(tiles_, {x, y}) = Tile{type, style, mask};
    }

    void put_cells(int64_t x0, int64_t y0, int64_t w, int64_t h, Material material) {
        MaterialChunk& chunk = *materials_.chunks.get({0, 0});
        for (int64_t y = y0; y < y0 + h; ++y) {
            for (int64_t x = x0; x < x0 + w; ++x) {
                chunk.cells[static_cast<size_t>(x + y * 1024)] =
                    make_cell(material, UpdateState::NotUpdatedYet);
            }
        }
    }

    // One frame with the window's corner at the world's origin (tile t lies at pixel 32 t) and
    // the character out of the window.
    gpu::HostImage capture_frame(VulkanRenderer& renderer) {
        return render_test::capture_frame(renderer, [&] {
            return renderer.render(tiles_, walls_, fullness_, materials_, -200.0f, -200.0f, 0.0, 0.0);
        });
    }

    TileMap tiles_ = make_tile_map();
    WallMap walls_ = make_wall_map();
    FullnessMap fullness_;
    MaterialChunks materials_{WorldCallbacks{}, 0};
};

TEST_F(WorldLayers, BlockTorchWaterAndMaskedStone) {
    install_logger((test_dir() / "renderer.log").string());
    RendererOptions options;
    options.frame_capture = true;
    VulkanRenderer renderer(1, options);

    // One row of tiles below the overlay's top-left corner and above its bottom-right one.
    constexpr int64_t row = 10;
    constexpr uint32_t top = 32 * row;
    constexpr uint32_t bottom = top + 32;
    put_tile(2, row, TileType::dirt(BlockShape::Alone), 13);
    put_tile(4, row, TileType::torch(TorchAttachment::Alone), 0);
    put_cells(48, 8 * row, 8, 8, kWater);  // tile (6, row)
    put_tile(8, row, TileType::stone(BlockShape::Alone), 13, TileMask::amount(64));
    put_cells(64, 8 * row, 4, 8, kMaskKeep);  // the left half of tile (8, row)
    put_cells(80, 8 * row, 8, 8, kMaskKeep);  // tile (10, row), no block
    const gpu::HostImage frame = capture_frame(renderer);
    ASSERT_EQ(frame.width, 800u);
    render_test::write_png(test_dir() / "frame.png", frame);

    // The sky lights everything but the dirt block and the torch, which have no sky of their
    // own: the carry from the open cells beside them, 255 × 0.95, gives the dirt 242 and the
    // torch's green and blue 242 (its red is its own 255). In the middle 16 by 16 pixels of each
    // only that light shows; towards their edges the filter blends in the sky's.
    const TilePart middle{8, 24, 8, 24};
    EXPECT_EQ(pixels_off_frame(frame, 64, top, read_picture("sprites/dirt-1.png"), 20, 13, middle,
                               {242, 242, 242}),
              0u);
    EXPECT_EQ(pixels_off_frame(frame, 128, top, read_picture("sprites/torch-1.png"), 3, 0, middle,
                               {255, 242, 242}),
              0u);

    // Water over the backdrop, blended by its alpha of 200, in full light.
    const uint32_t water = material_color(kWater);
    size_t water_off = 0;
    for (uint32_t y = top; y < bottom; ++y) {
        for (uint32_t x = 192; x < 224; ++x) {
            water_off += !texel_near(frame.texel(x, y), lit(over_backdrop(water, x, y), kFullLight),
                                     kTolerance);
        }
    }
    EXPECT_EQ(water_off, 0u) << "water at (200, " << top + 6 << ") should be "
                             << texel_text(lit(over_backdrop(water, 200, top + 6), kFullLight))
                             << ", is " << texel_text(frame.texel(200, top + 6));

    // The masked stone block shows over its left half only, where the mask cells lie.
    const Picture stone = read_picture("sprites/stone-1.png");
    EXPECT_EQ(pixels_off_frame(frame, 256, top, stone, 20, 13, {0, 16, 0, 32}), 0u);
    EXPECT_EQ(render_test::count_texels_off_backdrop(frame, kTolerance, 272, top, 288, bottom), 0u);

    // Mask cells are invisible in the main pass.
    EXPECT_EQ(render_test::count_texels_off_backdrop(frame, kTolerance, 320, top, 352, bottom), 0u);
    // Everything away from the scene and the overlay shows the backdrop, which covers the window.
    const render_test::PixelRect corner = render_test::overlay_top_left();
    const render_test::PixelRect mouse = render_test::overlay_bottom_right(800, 600);
    ASSERT_LE(corner.y1, top);
    ASSERT_LE(bottom, mouse.y0);
    const auto backdrop_off = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        return render_test::count_texels_off_backdrop(frame, kTolerance, x0, y0, x1, y1);
    };
    EXPECT_EQ(backdrop_off(0, top, 64, bottom) + backdrop_off(352, top, 800, bottom) +
                  backdrop_off(corner.x1, 0, 800, corner.y1) +
                  backdrop_off(0, corner.y1, 800, top) + backdrop_off(0, bottom, 800, mouse.y0) +
                  backdrop_off(0, mouse.y0, mouse.x0, 600),
              0u);

    // The mask image holds the mask cells in opaque pure blue.
    const gpu::HostImage mask = renderer.read_mask_image();
    render_test::write_png(test_dir() / "mask.png", mask);
    const uint32_t blue = rgba(0, 0, 255, 255);
    EXPECT_EQ(render_test::count_texels_off(mask, blue, 0, 256, top, 272, bottom), 0u);
    EXPECT_EQ(render_test::count_texels_off(mask, blue, 0, 320, top, 352, bottom), 0u);
    EXPECT_EQ(render_test::count_texels_off(mask, rgba(0, 0, 0, 0), 0, 272, top, 320, bottom), 0u);
}

// The means that the renderer's timers log for `name` ("Avg <name>: <ms> ms"), in order.
std::vector<double> logged_means(const std::string& name) {
    spdlog::default_logger()->flush();
    std::ifstream file(test_dir() / "renderer.log");
    const std::regex line("\\] Avg " + name + ": ([0-9.]+) ms");
    std::vector<double> means;
    for (std::string text; std::getline(file, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line)) means.push_back(std::stod(match[1]));
    }
    return means;
}

// The preparation and draw stages (with the lightmap's "scan", "prop1" and "prop2") over the
// generated start area of the game's world (blocks and walls) with sand, water and smoke poured
// into its open air, 120 frames (one report of each prep timer) at 800 x 600 and again after the
// window has grown to 1920 x 1080.
TEST_F(WorldLayers, PrepTimesOverTheStartArea) {
    install_logger((test_dir() / "renderer.log").string());
    VulkanRenderer renderer(1);
    {
        auto tiles = Shared<TileMap>::make(make_tile_map());
        auto walls = Shared<WallMap>::make(make_wall_map());
        const WorldGen generator(1251252);
        for (int32_t x = -1; x <= 3; ++x) {
            for (int32_t y = -1; y <= 3; ++y) generator.generate_chunk(tiles, walls, {x, y});
        }
        tiles_ = std::move(*tiles.borrow_mut());
        walls_ = std::move(*walls.borrow_mut());
        fullness_ = FullnessMap();
        for (int32_t x = -1; x <= 3; ++x) {
            for (int32_t y = -1; y <= 3; ++y) {
                fullness_.insert({x, y}, FullnessGrid(fullness_side(2), x, y));
            }
        }
        ChaCha12Rng rng(3);
        for (int32_t x = -1; x <= 3; ++x) {
            for (int32_t y = -1; y <= 3; ++y) {
                if (!(x == 0 && y == 0)) materials_.chunks.insert({x, y}, MaterialChunk(x, y));
            }
        }
        // Around the landing place, tile (47, -70): cells only where no block lies.
        for (int64_t y = -700; y < -420; ++y) {
            for (int64_t x = 100; x < 700; ++x) {
                const Tile* tile = get_tile(tiles_, WorldMaterialPosition{x, y}.to_world_tile_position());
                if (tile == nullptr || tile->kind() != TileKind::Empty) continue;
                const MaterialKind kind = x < 300 ? MaterialKind::Sand
                                          : x < 500 ? MaterialKind::Water
                                                    : MaterialKind::Smoke;
                MaterialChunk* chunk = materials_.chunks.get_at(x, y);
                chunk->cells[WorldMaterialPosition{x, y}.to_chunk_material_position(chunk->origin()).index()] =
                    make_cell(to_material(kind, rng), UpdateState::NotUpdatedYet);
            }
        }
    }

    const auto run_frames = [&](double width, double height) {
        for (int i = 0; i < 120; ++i) {
            const double camera_x = 47 * 32 - width / 2 + i;
            const double camera_y = -64 * 32 - height / 2;
            std::optional<FrameFuture> frame =
                renderer.render(tiles_, walls_, fullness_, materials_,
                                static_cast<float>(width / 2 - 48), static_cast<float>(height / 2 - 92),
                                camera_x, camera_y);
            ASSERT_TRUE(frame.has_value()) << "frame " << i;
            ASSERT_EQ(frame->wait(), VK_SUCCESS);
        }
    };
    run_frames(800, 600);

    SDL_Window* window = renderer.window().handle();
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, 1920, 1080);
    ASSERT_TRUE(render_test::pump_events_until(renderer, [&] {
        const WindowSize size = renderer.window().size();
        return size.width == 1920 && size.height == 1080 && renderer.window_resized();
    }));
    run_frames(1920, 1080);

    // The figures are reported, not judged (a busy machine stretches them); each is a mean of
    // real samples. Each prep timer reports once per window size; the draw timers, which also
    // time the recordings at construction and after the resize, at least once.
    const auto report = [&](const char* stage, size_t reports) {
        const std::vector<double> means = logged_means(stage);
        if (reports > 0) {
            EXPECT_EQ(means.size(), reports) << stage;
        } else {
            EXPECT_FALSE(means.empty()) << stage;
        }
        std::cout << stage << ":";
        for (size_t i = 0; i < means.size(); ++i) {
            std::cout << " " << means[i] << " ms";
            RecordProperty(std::string(stage) + " ms " + std::to_string(i + 1), std::to_string(means[i]));
            EXPECT_TRUE(std::isfinite(means[i]) && means[i] >= 0.0) << stage << ": " << means[i];
        }
        std::cout << std::endl;
    };
    for (const char* stage : {"Tile Prep", "Light Prep", "scan", "prop1", "prop2", "Wall Prep",
                              "Player Prep", "Material Prep"}) {
        report(stage, 2);
    }
    for (const char* stage : {"Background Draw", "Wall Draw", "Tile Draw Back", "Player Draw",
                              "Material Draw", "Tile Draw", "Light Draw"}) {
        report(stage, 0);
    }
}

}  // namespace
}  // namespace duskmire
