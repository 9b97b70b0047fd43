// The backdrop, wall and player layers drawn offscreen on the first Vulkan device (Mesa's
// software rasteriser in CI) the way the renderer records a frame, alone and together with the
// tile and material layers; the images are read back and checked pixel by pixel against the
// pictures. The validation layer is on, and any message it sends fails the test.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/material_chunks/material_chunks.h"
#include "engine/material_color.h"
#include "engine/player.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"
#include "renderer_vulkan/layers/background_layer.h"
#include "renderer_vulkan/layers/player_layer.h"
#include "renderer_vulkan/layers/wall_vertex.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/support/layer_frame.h"
#include "renderer_vulkan/support/pixels.h"

namespace duskmire {
namespace {

using testing_support::HeadlessGpu;
using testing_support::LayerChoice;
using testing_support::LayerFrame;
using testing_support::run_folder;
using testing_support::validation_messages;
using namespace testing_support::pixels;

constexpr LayerChoice kWallsAlone{.wall = true, .material = false, .tile = false};
constexpr LayerChoice kBackgroundAlone{.background = true, .material = false, .tile = false};
constexpr LayerChoice kPlayerAlone{.player = true, .material = false, .tile = false};
constexpr LayerChoice kEveryLayer{.background = true, .wall = true, .player = true};

uint32_t texel(const Picture& picture, uint32_t x, uint32_t y) {
    return frame_texel(picture, 1, 0, x, y);
}

// What the frame stores for a picture's texel drawn over `under` (an opaque texel: the texel).
Rgb drawn(uint32_t texel, std::array<float, 3> under = kClearGrey) { return blend_over(texel, under); }

bool same(const gpu::HostImage& image, uint32_t x, uint32_t y, Rgb expected) {
    return static_cast<bool>(near(image, x, y, expected));
}

// Pixels of the rectangle [x0, x1) × [y0, y1) that do not show `expected(x, y)`; the first of
// them in `first`.
size_t pixels_off(const gpu::HostImage& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                  const std::function<Rgb(uint32_t, uint32_t)>& expected,
                  std::string* first = nullptr) {
    size_t off = 0;
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            const ::testing::AssertionResult result = near(image, x, y, expected(x, y));
            if (!result) {
                if (off == 0 && first != nullptr) *first = result.message();
                ++off;
            }
        }
    }
    return off;
}

class SceneLayers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::filesystem::current_path(run_folder());
        gpu_ = new HeadlessGpu();
        walls_picture_ = new Picture(read_picture(WALL_TEXTURE_PATH));
        sheet_ = new Picture(read_picture(PLAYER_TEXTURE_PATH));
        backdrop_ = new Picture(read_picture(BACKGROUND_TEXTURE_PATH));
    }
    static void TearDownTestSuite() {
        delete backdrop_;
        delete sheet_;
        delete walls_picture_;
        delete gpu_;
    }

    void SetUp() override {
        validation_messages().clear();
        walls_.insert({0, 0}, WallChunk({0, 0}));
        walls_.insert({1, 0}, WallChunk({1, 0}));
        tiles_.insert({0, 0}, TileChunk({0, 0}));
        materials_.insert({0, 0}, MaterialChunk(0, 0));
    }
    void TearDown() override {
        gpu_->queue->wait_idle();
        for (const std::string& message : validation_messages()) ADD_FAILURE() << message;
    }

    void put_wall(int64_t x, int64_t y, uint8_t style) {
        *get_wall_mut(walls_, {x, y}) = Wall{DIRT_WALL, style};
    }

    // Texel (u, v) of the 32 × 32 frame `style` of the wall strip.
    uint32_t wall_texel(uint8_t style, uint32_t u, uint32_t v) const {
        return frame_texel(*walls_picture_, 20, style, u, v);
    }

    // The wall of `style` at tile (x, y) drawn alone over `under` at window pixel (px, py) of a
    // frame whose camera sits at the world's origin, or none outside its quad.
    std::optional<uint32_t> wall_texel_at(int64_t x, int64_t y, uint8_t style, int64_t px,
                                          int64_t py) const {
        const int64_t u = px - (32 * x - 16);
        const int64_t v = py - (32 * y - 16);
        if (u < 0 || v < 0 || u >= 64 || v >= 64) return std::nullopt;
        return wall_texel(style, static_cast<uint32_t>(u / 2), static_cast<uint32_t>(v / 2));
    }

    // The sheet's frame (column, row) texel under quad pixel (u, v) of the 128 × 128 quad,
    // mirrored or not.
    uint32_t sheet_texel(uint32_t column, uint32_t row, uint32_t u, uint32_t v, bool mirrored) const {
        const uint32_t x = mirrored ? 63 - u / 2 : u / 2;
        return frame_texel(*sheet_, 10, column, x, row * 64 + v / 2);
    }

    Rgb backdrop_at(uint32_t x, uint32_t y) const { return drawn(texel(*backdrop_, x / 5, y / 5)); }

    gpu::HostImage render(LayerFrame& frame, double camera_x = 0.0, double camera_y = 0.0,
                          float player_x = 0.0f, float player_y = 0.0f) {
        return frame.render(camera_x, camera_y, tiles_, materials_, walls_, player_x, player_y);
    }

    static HeadlessGpu* gpu_;
    static Picture* walls_picture_;
    static Picture* sheet_;
    static Picture* backdrop_;
    WallMap walls_ = make_wall_map();
    TileMap tiles_ = make_tile_map();
    MaterialChunkMap materials_{material_chunk_key};
};

HeadlessGpu* SceneLayers::gpu_ = nullptr;
Picture* SceneLayers::walls_picture_ = nullptr;
Picture* SceneLayers::sheet_ = nullptr;
Picture* SceneLayers::backdrop_ = nullptr;

// Each style's wall alone covers exactly the 64 × 64 pixels centred on its tile, with its frame
// of the strip stretched over them (a texel over 2 × 2 pixels); the 2 pixels around stay clear.
TEST_F(SceneLayers, WallCoversTheSquareCentredOnItsTileWithItsFrame) {
    LayerFrame frame(*gpu_, 1024, 224, kWallsAlone);
    for (uint8_t style = 0; style < 20; ++style) put_wall(1 + 3 * (style % 10), 1 + 3 * (style / 10), style);
    const gpu::HostImage image = render(frame);
    for (uint8_t style = 0; style < 20; ++style) {
        const int64_t x = 1 + 3 * (style % 10);
        const int64_t y = 1 + 3 * (style / 10);
        std::string first;
        const size_t off = pixels_off(
            image, static_cast<uint32_t>(32 * x - 18), static_cast<uint32_t>(32 * y - 18),
            static_cast<uint32_t>(32 * x + 50), static_cast<uint32_t>(32 * y + 50),
            [&](uint32_t px, uint32_t py) {
                const std::optional<uint32_t> wall = wall_texel_at(x, y, style, px, py);
                return wall ? drawn(*wall) : kGrey;
            },
            &first);
        EXPECT_EQ(off, 0u) << "style " << int{style} << ": " << first;
    }
}

// Walls side by side overlap by 32 pixels: the later in the view's row-major order (further
// right, or a row lower) is drawn over the earlier where its texels are opaque.
TEST_F(SceneLayers, NeighbouringWallsOverlapAndTheLaterIsDrawnOver) {
    LayerFrame frame(*gpu_, 320, 320, kWallsAlone);
    constexpr uint8_t kAlone = 13;
    struct Pair {
        int64_t x0, y0, x1, y1;
    };
    for (const Pair pair : {Pair{2, 2, 3, 2}, Pair{6, 2, 6, 3}}) {
        put_wall(pair.x0, pair.y0, kAlone);
        put_wall(pair.x1, pair.y1, kAlone);
    }
    const gpu::HostImage image = render(frame);
    for (const Pair pair : {Pair{2, 2, 3, 2}, Pair{6, 2, 6, 3}}) {
        size_t both_opaque = 0;
        std::string first;
        const size_t off = pixels_off(
            image, static_cast<uint32_t>(32 * pair.x0 - 16), static_cast<uint32_t>(32 * pair.y0 - 16),
            static_cast<uint32_t>(32 * pair.x1 + 48), static_cast<uint32_t>(32 * pair.y1 + 48),
            [&](uint32_t px, uint32_t py) {
                const std::optional<uint32_t> earlier = wall_texel_at(pair.x0, pair.y0, kAlone, px, py);
                const std::optional<uint32_t> later = wall_texel_at(pair.x1, pair.y1, kAlone, px, py);
                const bool earlier_opaque = earlier && (*earlier >> 24) != 0;
                const bool later_opaque = later && (*later >> 24) != 0;
                both_opaque += earlier_opaque && later_opaque && *earlier != *later;
                if (later_opaque) return drawn(*later);
                return earlier_opaque ? drawn(*earlier) : kGrey;
            },
            &first);
        EXPECT_EQ(off, 0u) << pair.x1 << ", " << pair.y1 << ": " << first;
        EXPECT_GT(both_opaque, 0u) << "the overlap shows no difference between the two walls";
    }
}

// A window over 4000 pixels wide: its view of 134 tiles reaches a third chunk, and every wall
// in it is drawn, also after a resize that makes the view wider still.
TEST_F(SceneLayers, WallsAcrossAViewWiderThan128Tiles) {
    walls_.insert({2, 0}, WallChunk({2, 0}));
    const int64_t last_tile = 4200 / 32 - 1;
    for (int64_t x = 0; x <= last_tile; x += 1) put_wall(x, 1, 0);
    const auto every_wall_drawn = [&](const gpu::HostImage& image) {
        for (int64_t x = 0; x <= last_tile; ++x) {
            const uint32_t px = static_cast<uint32_t>(32 * x + 16);
            // A wall's own tile always shows its picture.
            if (!same(image, px, 48, drawn(*wall_texel_at(x, 1, 0, px, 48)))) return x;
        }
        return int64_t{-1};
    };
    LayerFrame frame(*gpu_, 4200, 96, kWallsAlone);
    EXPECT_EQ(frame.layers().wall->instances().view_size(), (TileViewSize{134, 6}));
    EXPECT_EQ(every_wall_drawn(render(frame)), -1);

    frame.resize(4300, 96);
    EXPECT_EQ(frame.layers().wall->instances().view_size(), (TileViewSize{138, 6}));
    EXPECT_EQ(every_wall_drawn(render(frame)), -1);
}

// The backdrop covers window pixels 0 to 5 × its size − 1, a picture pixel to 5 × 5 window
// pixels, whatever the camera does; beyond it the clear colour shows; after a resize it keeps
// its size and place.
TEST_F(SceneLayers, BackdropIsFixedToTheWindowAtFiveTimesItsSize) {
    const uint32_t width = backdrop_->width * 5;
    const uint32_t height = backdrop_->height * 5;
    LayerFrame frame(*gpu_, width + 40, height + 24, kBackgroundAlone);
    const auto expected = [&](uint32_t x, uint32_t y) {
        return x < width && y < height ? backdrop_at(x, y) : kGrey;
    };
    for (const auto& [camera_x, camera_y] : {std::pair{0.0, 0.0}, std::pair{12345.5, -678.0}}) {
        const gpu::HostImage image = render(frame, camera_x, camera_y);
        std::string first;
        EXPECT_EQ(pixels_off(image, 0, 0, width + 40, height + 24, expected, &first), 0u)
            << "camera " << camera_x << ", " << camera_y << ": " << first;
    }

    frame.resize(1000, 700);
    std::string first;
    EXPECT_EQ(pixels_off(render(frame, -50.0, 30.0), 0, 0, 1000, 700, expected, &first), 0u) << first;
}

// The player's box at window pixel (100, 200) gives the 128 × 128 quad from (60, 166) to
// (188, 294). At first the character faces left: the frame is mirrored. Walking right draws the
// walk's first frame as it is.
TEST_F(SceneLayers, PlayerQuadAroundTheBoxMirroredUntilWalkingRight) {
    LayerFrame frame(*gpu_, 320, 360, kPlayerAlone);
    const auto check = [&](uint32_t column, uint32_t row, bool mirrored) {
        const gpu::HostImage image = render(frame, 0.0, 0.0, 100.0f, 200.0f);
        std::string first;
        const size_t off = pixels_off(
            image, 56, 162, 192, 298,
            [&](uint32_t x, uint32_t y) {
                if (x < 60 || y < 166 || x >= 188 || y >= 294) return kGrey;
                return drawn(sheet_texel(column, row, x - 60, y - 166, mirrored));
            },
            &first);
        EXPECT_EQ(off, 0u) << "frame " << column << ", " << row << (mirrored ? " mirrored" : "")
                           << ": " << first;
    };
    check(0, 0, true);

    Player walking;
    walking.moving_right = true;
    walking.on_ground = true;
    frame.layers().player->choose_animation(walking);
    EXPECT_EQ(frame.layers().player->animation().anim, PlayerAnimationKind::Walk);
    check(0, 1, false);
}

// One scene of every layer: each draws over the ones before it. Walls over the backdrop, a torch
// over the walls, the character over the torch, water over the character and a stone block over
// the water.
TEST_F(SceneLayers, LayersAreDrawnInTheFramesOrder) {
    LayerFrame frame(*gpu_, 320, 360, kEveryLayer);
    for (int64_t y = 4; y <= 9; ++y) {
        for (int64_t x = 1; x <= 6; ++x) set_wall(walls_, DIRT_WALL, {x, y});
    }
    set_tile(tiles_, TileKind::Torch, {3, 6});  // window pixels 96 to 128, 192 to 224
    const Material water = Material::water({FlowDirection::Left});
    for (int64_t y = 64; y < 72; ++y) {  // tiles 3 and 4 of row 8
        for (int64_t x = 24; x < 40; ++x) {
            materials_.get({0, 0})->cells[static_cast<size_t>(x + y * 1024)] =
                make_cell(water, UpdateState::NotUpdatedYet);
        }
    }
    set_tile(tiles_, TileKind::Stone, {4, 8});  // window pixels 128 to 160, 256 to 288
    const gpu::HostImage image = render(frame, 0.0, 0.0, 100.0f, 200.0f);
    const std::filesystem::path folder = run_folder().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    testing_support::write_png(folder / "scene-layers.png", image);

    const Picture torch = read_picture(TILE_TEXTURE_PATHS[5]);
    const Picture stone = read_picture(TILE_TEXTURE_PATHS[4]);
    const Tile* torch_tile = get_tile(tiles_, {3, 6});
    const Tile* stone_tile = get_tile(tiles_, {4, 8});
    const auto character = [&](uint32_t x, uint32_t y) {
        return sheet_texel(0, 0, x - 60, y - 166, true);
    };
    const auto opaque = [](uint32_t texel) { return (texel >> 24) == 255; };
    // The wall's own tile always shows its picture, whichever frame covers it last.
    const auto wall_at = [&](uint32_t x, uint32_t y) {
        const Wall* wall = get_wall(walls_, {x / 32, y / 32});
        return *wall_texel_at(x / 32, y / 32, wall->style, x, y);
    };

    size_t checked[5] = {};
    for (uint32_t y = 128; y < 320; ++y) {
        for (uint32_t x = 32; x < 224; ++x) {
            const bool in_torch = x >= 96 && x < 128 && y >= 192 && y < 224;
            const bool in_water = x >= 96 && x < 160 && y >= 256 && y < 288;
            const bool in_stone = x >= 128 && x < 160 && y >= 256 && y < 288;
            const bool in_quad = x >= 60 && x < 188 && y >= 166 && y < 294;
            const uint32_t torch_texel =
                in_torch ? frame_texel(torch, 3, torch_tile->style, (x - 96) / 2, (y - 192) / 2) : 0;
            const uint32_t stone_texel =
                in_stone ? frame_texel(stone, 20, stone_tile->style, (x - 128) / 2, (y - 256) / 2) : 0;
            const bool character_opaque = in_quad && opaque(character(x, y));
            std::optional<Rgb> expected;
            int layer = -1;
            if (in_stone && opaque(stone_texel)) {
                expected = drawn(stone_texel);
                layer = 4;
            } else if (in_water && !in_stone && character_opaque) {
                expected = drawn(material_color(water), linear_color(character(x, y)));
                layer = 3;
            } else if (in_torch && character_opaque) {
                expected = drawn(character(x, y));
                layer = 2;
            } else if (in_torch && !character_opaque && opaque(torch_texel)) {
                expected = drawn(torch_texel);
                layer = 1;
            } else if (!in_torch && !in_water && !in_quad) {
                expected = drawn(wall_at(x, y));
                layer = 0;
            }
            if (!expected) continue;
            ++checked[layer];
            ASSERT_TRUE(near(image, x, y, *expected)) << "layer " << layer;
        }
    }
    for (const size_t count : checked) EXPECT_GT(count, 0u);
}

}  // namespace
}  // namespace duskmire
