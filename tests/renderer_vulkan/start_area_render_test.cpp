// The world layers over the generated start area of the game's world, with some
// materials poured into the open air around the start: a screenshot in the build folder, and
// (on demand) the time of the two prep stages at common window sizes:
//   renderer_tests --gtest_also_run_disabled_tests --gtest_filter='StartArea*'
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/material_chunks/material_chunks.h"
#include "engine/material_kind.h"
#include "engine/player.h"
#include "engine/wall_chunk.h"
#include "engine/world_gen.h"
#include "platform/chacha.h"
#include "renderer_vulkan/support/gpu_suite.h"
#include "renderer_vulkan/support/layer_frame.h"

namespace duskmire {
namespace {

using testing_support::LayerChoice;
using testing_support::LayerFrame;
using testing_support::run_folder;
using testing_support::write_png;

constexpr uint64_t kWorldSeed = 1251252;
constexpr LayerChoice kEveryLayer{.background = true, .wall = true, .player = true};
// The player starts at tile (47, -100) and falls onto the ground near tile row -70; the view
// centres on the landing place.
constexpr WorldTilePosition kViewCentre{47, -64};

// The game's start: chunks -1 to 3 on both axes, generated in the game's order, and a
// material chunk for each.
struct StartArea {
    Shared<TileMap> tiles = Shared<TileMap>::make(make_tile_map());
    Shared<WallMap> walls = Shared<WallMap>::make(make_wall_map());
    MaterialChunkMap materials{material_chunk_key};

    StartArea() {
        const WorldGen generator(kWorldSeed);
        for (int32_t x = -1; x <= 3; ++x) {
            for (int32_t y = -1; y <= 3; ++y) {
                generator.generate_chunk(tiles, walls, {x, y});
                materials.insert({x, y}, MaterialChunk(x, y));
            }
        }
        pour_materials();
    }

    // Sand, water, acid, dirt, smoke, fire and methane in the open air around the landing
    // place, each cell only where no block lies.
    void pour_materials() {
        const auto borrowed = tiles.borrow();
        const TileMap& map = *borrowed;
        ChaCha12Rng rng(5);
        const WorldMaterialPosition start = kViewCentre.to_world_material_position();
        struct Patch {
            int64_t x, y, w, h;
            MaterialKind kind;
        };
        for (const Patch& patch : {Patch{-160, -40, 50, 50, MaterialKind::Sand},
                                   Patch{-20, -56, 80, 14, MaterialKind::Water},
                                   Patch{-150, -90, 80, 15, MaterialKind::Smoke},
                                   Patch{60, -85, 30, 15, MaterialKind::Fire},
                                   Patch{100, -90, 50, 30, MaterialKind::Methane},
                                   Patch{100, -20, 50, 40, MaterialKind::Acid},
                                   Patch{75, -30, 20, 30, MaterialKind::Dirt}}) {
            for (int64_t y = start.y + patch.y; y < start.y + patch.y + patch.h; ++y) {
                for (int64_t x = start.x + patch.x; x < start.x + patch.x + patch.w; ++x) {
                    const Tile* tile = get_tile(map, WorldMaterialPosition{x, y}.to_world_tile_position());
                    if (tile == nullptr || tile->kind() != TileKind::Empty) continue;
                    MaterialChunk* chunk = materials.get_at(x, y);
                    chunk->cells[WorldMaterialPosition{x, y}
                                     .to_chunk_material_position(chunk->origin())
                                     .index()] =
                        make_cell(to_material(patch.kind, rng), UpdateState::NotUpdatedYet);
                }
            }
        }
    }

    // The camera of a window of `width` × `height` pixels centred on the landing place.
    static std::pair<double, double> camera(uint32_t width, uint32_t height) {
        return {kViewCentre.world_x() - width / 2.0, kViewCentre.world_y() - height / 2.0};
    }
};

class StartAreaRendering : public testing_support::GpuSuite {
protected:
    static void SetUpTestSuite() {
        GpuSuite::SetUpTestSuite();
        area_ = new StartArea();
    }
    static void TearDownTestSuite() {
        delete area_;
        GpuSuite::TearDownTestSuite();
    }

    static StartArea* area_;
};

StartArea* StartAreaRendering::area_ = nullptr;

// Pixels where two frames of the same size differ, and the box around them.
struct Difference {
    size_t pixels = 0;
    uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
};

Difference difference(const gpu::HostImage& a, const gpu::HostImage& b) {
    Difference d;
    for (uint32_t y = 0; y < a.height; ++y) {
        for (uint32_t x = 0; x < a.width; ++x) {
            if (a.texel(x, y) == b.texel(x, y)) continue;
            ++d.pixels;
            d.x0 = std::min(d.x0, x);
            d.y0 = std::min(d.y0, y);
            d.x1 = std::max(d.x1, x + 1);
            d.y1 = std::max(d.y1, y + 1);
        }
    }
    return d;
}

// Writes "screenshots/layers-start-area.png" in the build folder: the start area as the game
// shows it once the player has landed, before anything was poured: the backdrop, walls, blocks
// and the character standing idle, facing left. Each of the new layers leaves its mark: the
// frame differs from one drawn without it, the character's only within its quad.
TEST_F(StartAreaRendering, Screenshot) {
    constexpr uint32_t kWidth = 1280;
    constexpr uint32_t kHeight = 720;
    const auto tiles = area_->tiles.borrow();
    const auto walls = area_->walls.borrow();
    // The player falls from its start until it stands; the camera centres on its box's
    // bottom-right corner, as the game's does.
    Player player;
    player.position = {47.0 * 32.0, -100.0 * 32.0};
    const MaterialChunkMap no_materials{material_chunk_key};
    for (int tick = 0; tick < 2000 && !player.on_ground; ++tick) player.update(*tiles, no_materials);
    ASSERT_TRUE(player.on_ground);
    const double camera_x = player.position.x + (48.0 - kWidth / 2);
    const double camera_y = player.position.y + (92.0 - kHeight / 2);
    const float player_x = static_cast<float>(player.position.x - camera_x);
    const float player_y = static_cast<float>(player.position.y - camera_y);

    const auto render = [&](LayerChoice choice) {
        LayerFrame frame(*gpu_, kWidth, kHeight, choice);
        return frame.render(camera_x, camera_y, *tiles, no_materials, *walls, player_x, player_y);
    };
    const gpu::HostImage image = render(kEveryLayer);
    const std::filesystem::path folder = run_folder().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    write_png(folder / "layers-start-area.png", image);

    const Difference walls_drawn = difference(image, render({.background = true, .player = true}));
    EXPECT_GT(walls_drawn.pixels, 10000u);
    const Difference background_drawn = difference(image, render({.wall = true, .player = true}));
    EXPECT_GT(background_drawn.pixels, kWidth * kHeight / 10);
    const Difference character_drawn = difference(image, render({.background = true, .wall = true}));
    EXPECT_GT(character_drawn.pixels, 1000u);
    EXPECT_GE(character_drawn.x0, static_cast<uint32_t>(player_x) - 40);
    EXPECT_GE(character_drawn.y0, static_cast<uint32_t>(player_y) - 34);
    EXPECT_LE(character_drawn.x1, static_cast<uint32_t>(player_x) + 88);
    EXPECT_LE(character_drawn.y1, static_cast<uint32_t>(player_y) + 94);
}

double mean_ms(const std::vector<std::chrono::steady_clock::duration>& samples) {
    std::chrono::steady_clock::duration total{};
    for (const auto& sample : samples) total += sample;
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(samples.size());
}

// Mean prep stages and passes over 120 frames (the timers' sample count) at the window sizes of
// the game's defaults and a full-HD screen, the camera moving a pixel a frame, with the blocks
// and materials alone and with every world layer (the character in the middle of the window).
TEST_F(StartAreaRendering, DISABLED_PrepTimings) {
    using Clock = std::chrono::steady_clock;
    struct Layers {
        const char* name;
        LayerChoice choice;
    };
    for (const auto& [width, height] : {std::pair{800u, 600u}, std::pair{1920u, 1080u}}) {
        for (const Layers& layers : {Layers{"blocks and materials", {}}, Layers{"every layer", kEveryLayer}}) {
            LayerFrame frame(*gpu_, width, height, layers.choice);
            const auto [camera_x, camera_y] = StartArea::camera(width, height);
            const auto tiles = area_->tiles.borrow();
            const auto walls = area_->walls.borrow();
            std::vector<Clock::duration> tile_prep, wall_prep, material_prep, passes;
            for (int i = -10; i < 120; ++i) {
                const VisibleArea area =
                    compute_visible_area(camera_x + i, camera_y, VISIBLE_MARGIN_TILES);
                const auto begin = Clock::now();
                frame.scan_tiles(area, *tiles);
                const auto tiles_scanned = Clock::now();
                if (layers.choice.wall) frame.scan_walls(area, *walls);
                if (layers.choice.player) {
                    frame.layers().player->set_screen_position(width / 2.0f - 48.0f, height / 2.0f - 92.0f);
                }
                const auto walls_scanned = Clock::now();
                frame.update_materials(area, area_->materials);
                const auto updated = Clock::now();
                frame.draw();
                const auto drawn = Clock::now();
                if (i >= 0) {
                    tile_prep.push_back(tiles_scanned - begin);
                    wall_prep.push_back(walls_scanned - tiles_scanned);
                    material_prep.push_back(updated - walls_scanned);
                    passes.push_back(drawn - updated);
                }
            }
            std::printf(
                "%ux%u, %s: Tile Prep %.3f ms, Wall Prep %.3f ms, Material Prep %.3f ms; mask and "
                "main pass with read-back %.3f ms\n",
                width, height, layers.name, mean_ms(tile_prep), mean_ms(wall_prep),
                mean_ms(material_prep), mean_ms(passes));
        }
    }
}

}  // namespace
}  // namespace duskmire
