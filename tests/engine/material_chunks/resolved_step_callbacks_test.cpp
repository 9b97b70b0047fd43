#include "engine/material_chunks/resolved_step_callbacks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/fullness_grid.h"
#include "engine/light_position.h"
#include "engine/material_chunks/parallel_material_chunk_updater.h"
#include "engine/material_chunks/sim_world.h"
#include "engine/material_kind.h"

namespace duskmire {
namespace {

using testing_support::SimWorld;

// A small world where every step callback has work, across the border of two chunks: water and
// sand falling onto dirt blocks, acid on a stone floor (masks blocks and counts them down),
// methane around a wooden wall with fires in it (masks wood, lights cells, sends sparks and
// smoke up).
class StepTableWorld {
public:
    static constexpr uint64_t kLightMultiplier = 2;

    StepTableWorld() {
        for (const int32_t x : {0, 1}) {
            sim.add_chunk(x, 0);
            grids.emplace_back(fullness_side(kLightMultiplier), x, 0);
        }
        for (int64_t tx = 120; tx < 136; ++tx) sim.set_block(TileKind::Stone, tx, 40);
        for (int64_t tx = 120; tx < 136; tx += 3) sim.set_block(TileKind::Dirt, tx, 30);
        for (int64_t ty = 32; ty < 40; ++ty) sim.set_block(TileKind::Wood, 128, ty);
        for (int64_t x = 960; x < 1090; ++x) {
            for (int64_t y = 200; y < 230; ++y) {
                const int64_t band = (x / 7 + y / 5) % 3;
                if (band == 0) sim.put_kind(x, y, MaterialKind::Water);
                if (band == 1) sim.put_kind(x, y, MaterialKind::Sand);
            }
            const MaterialKind low = x < 1020 ? MaterialKind::Acid : MaterialKind::Methane;
            for (int64_t y = 290; y < 320; ++y) sim.put_kind(x, y, low);
        }
        sim.put_kind(1020, 300, MaterialKind::Fire);
        sim.put_kind(1030, 310, MaterialKind::Fire);
    }

    // One tick of the material step with `table` over this world's grids.
    void step(StepCallbacks (*make_table)(FullnessView&)) {
        FullnessView fullness;
        fullness.light_multiplier = kLightMultiplier;
        for (FullnessGrid& grid : grids) {
            fullness.grids.insert({grid.chunk_x, grid.chunk_y}, grid.view());
        }
        const StepCallbacks table = make_table(fullness);
        World& world = sim.world();
        ++world.tick;
        auto tile_map = world.tiles.borrow_mut();
        const UnsafeTiles tiles = make_unsafe_tiles(*tile_map);
        step_material_chunks(world.materials.chunks, table, world.tick, tiles,
                             world.material_step_timers);
    }

    bool lit() const {
        for (const FullnessGrid& grid : grids) {
            for (const FullnessCell& cell : grid.cells) {
                if (cell.light[0] != 0) return true;
            }
        }
        return false;
    }

    std::vector<uint64_t> fullness_counts() const {
        std::vector<uint64_t> counts;
        for (const FullnessGrid& grid : grids) {
            for (const FullnessCell& cell : grid.cells) {
                counts.push_back(cell.count);
                counts.push_back(static_cast<uint64_t>(static_cast<uint32_t>(cell.light[0])));
                counts.push_back(static_cast<uint64_t>(static_cast<uint32_t>(cell.light[1])));
            }
        }
        return counts;
    }
    std::vector<Tile> tiles() {
        std::vector<Tile> all;
        const auto map = sim.world().tiles.borrow();
        for (const auto& [key, chunk] : *map) {
            all.insert(all.end(), chunk.tiles.begin(), chunk.tiles.end());
        }
        return all;
    }

    SimWorld sim;
    std::vector<FullnessGrid> grids;
};

// The engine's own callbacks behind a forwarding `on_material_set`: the table is no longer the
// engine's, so every notification goes through the function pointers, as a listener's would.
void forward_material_set(const UnsafeTiles& tiles, int32_t chunk_x, int32_t chunk_y,
                          uint64_t x, uint64_t y, OptionalMaterial material) {
    static FullnessView none;
    make_step_callbacks(none).on_material_set(tiles, chunk_x, chunk_y, x, y, material);
}
StepCallbacks forwarding_table(FullnessView& fullness) {
    StepCallbacks table = make_step_callbacks(fullness);
    table.on_material_set = forward_material_set;
    return table;
}

TEST(ResolvedStepCallbacks, OnlyTheEnginesOwnTableRunsInline) {
    FullnessView fullness;
    EXPECT_TRUE(has_engine_callbacks(make_step_callbacks(fullness)));
    EXPECT_FALSE(has_engine_callbacks(forwarding_table(fullness)));
    // The own-chunk access answers tile kinds itself, so another query makes another table.
    StepCallbacks other_kinds = make_step_callbacks(fullness);
    other_kinds.tile_kind_at = [](const UnsafeTiles&, int64_t, int64_t) -> uint8_t { return 0; };
    EXPECT_FALSE(has_engine_callbacks(other_kinds));
    // It also passes over masked blocks without asking the table to mask them.
    StepCallbacks other_masks = make_step_callbacks(fullness);
    other_masks.mask_tile = other_masks.remove_tile;
    EXPECT_FALSE(has_engine_callbacks(other_masks));
}

// The reports may leave out unchecked only what a grid with a light cell over every cell of
// its chunk would have checked: a full grid (or none) covers the chunk, a smaller one does not.
TEST(ResolvedStepCallbacks, AGridCoversItsChunkWhenItHoldsEveryLightCellOverIt) {
    SimWorld sim;
    auto tile_map = sim.world().tiles.borrow_mut();
    const UnsafeTiles tiles = make_unsafe_tiles(*tile_map);
    for (const uint64_t multiplier : {1u, 2u, 4u}) {
        FullnessView fullness;
        fullness.light_multiplier = multiplier;
        const StepCallbacks table = make_step_callbacks(fullness);
        const ResolvedStepCallbacks step(table, tiles);
        FullnessGrid full(fullness_side(multiplier), 0, 0);
        FullnessGrid short_by_one(fullness_side(multiplier) - 1, 0, 0);
        const FullnessGridView full_view = full.view();
        const FullnessGridView short_view = short_by_one.view();
        EXPECT_TRUE(step.covers_chunk(nullptr)) << multiplier;
        EXPECT_TRUE(step.covers_chunk(&full_view)) << multiplier;
        EXPECT_FALSE(step.covers_chunk(&short_view)) << multiplier;
    }
}

TEST(ResolvedStepCallbacks, InlineRulesLeaveTheWorldAsTheTablesFunctionsDo) {
    StepTableWorld inline_world;
    StepTableWorld table_world;
    for (int tick = 1; tick <= 90; ++tick) {
        inline_world.step(make_step_callbacks);
        table_world.step(forwarding_table);
        if (tick % 15 != 0) continue;
        ASSERT_EQ(inline_world.sim.snapshot(), table_world.sim.snapshot()) << "tick " << tick;
        ASSERT_EQ(inline_world.fullness_counts(), table_world.fullness_counts()) << "tick " << tick;
        ASSERT_EQ(inline_world.tiles(), table_world.tiles()) << "tick " << tick;
    }
    // The world did what the inline paths skip or shortcut: masks counted down, fires lit.
    const std::vector<Tile> tiles = inline_world.tiles();
    int masked = 0;
    for (const Tile& tile : tiles) masked += tile.masked.is_masked() ? 1 : 0;
    EXPECT_GT(masked, 0);
    EXPECT_TRUE(inline_world.lit());
}

// The tile test of a cell named in its chunk's own frame answers as the rule on world cells:
// every cell of blocks inside the chunk and at its four edges, beside empty tiles, other
// blocks, a torch, a masked block, blocks of the chunks around and a missing chunk.
TEST(ResolvedStepCallbacks, AnOwnCellsTileTestAnswersAsTheTileRule) {
    SimWorld sim;
    for (int32_t cy = -2; cy <= 0; ++cy) {
        for (int32_t cx = 0; cx <= 2; ++cx) {
            if (cx == 2 && cy == -1) continue;  // the own chunk's right neighbour is missing
            sim.add_tile_chunk_only(cx, cy);
        }
    }
    // The own chunk (1, -1) starts at tile (128, -128); blocks in its own frame.
    const int64_t ox = 128;
    const int64_t oy = -128;
    const std::vector<std::pair<int64_t, int64_t>> blocks = {
        {0, 0},   {1, 0},   {127, 0},  {0, 127}, {127, 127}, {126, 127}, {64, 64},
        {65, 64}, {64, 65}, {30, 31},  {0, 60},  {127, 60},  {60, 0},    {60, 127}};
    for (const auto& [x, y] : blocks) sim.set_block(TileKind::Dirt, ox + x, oy + y);
    sim.set_block(TileKind::Stone, ox + 31, oy + 31);
    sim.set_block(TileKind::Torch, ox + 30, oy + 30);
    // Blocks of the chunks around: left of (0, 60), above (60, 0), below (60, 127).
    sim.set_block(TileKind::Wood, ox - 1, oy + 60);
    sim.set_block(TileKind::Dirt, ox + 60, oy - 1);
    sim.set_block(TileKind::Dirt, ox + 60, oy + 128);
    get_tile_mut(*sim.world().tiles.borrow_mut(), {ox + 31, oy + 31})->masked =
        TileMask::amount(9);

    auto tile_map = sim.world().tiles.borrow_mut();
    const UnsafeTiles tiles = make_unsafe_tiles(*tile_map);
    FullnessView fullness;
    const StepCallbacks table = make_step_callbacks(fullness);
    const ResolvedStepCallbacks step(table, tiles);
    const TileChunkView* own = tiles.get(ChunkPosition{1, -1});
    ASSERT_NE(own, nullptr);
    std::vector<std::pair<int64_t, int64_t>> tested = blocks;
    for (const auto& other : {std::pair<int64_t, int64_t>{31, 31}, {30, 30}, {2, 2}, {66, 64}}) {
        tested.push_back(other);  // the masked block, the torch, empty tiles
    }
    int free_cells = 0;
    int closed_cells = 0;
    for (const auto& [tx, ty] : tested) {
        for (int64_t cy = 0; cy < CELLS_PER_TILE; ++cy) {
            for (int64_t cx = 0; cx < CELLS_PER_TILE; ++cx) {
                const auto x = static_cast<uint64_t>(tx * CELLS_PER_TILE + cx);
                const auto y = static_cast<uint64_t>(ty * CELLS_PER_TILE + cy);
                const bool expected = tile_allows_material(
                    tiles, (ox + tx) * CELLS_PER_TILE + cx, (oy + ty) * CELLS_PER_TILE + cy);
                EXPECT_EQ(step.is_own_tile_free(*own, x, y), expected)
                    << "tile " << tx << ", " << ty << " cell " << cx << ", " << cy;
                (expected ? free_cells : closed_cells) += 1;
            }
        }
    }
    EXPECT_GT(free_cells, 200);
    EXPECT_GT(closed_cells, 200);
    // A block's top row opens under an empty tile, its side columns beside one; a block of
    // the chunk before and a missing chunk keep a side shut; a masked block is open throughout.
    EXPECT_TRUE(step.is_own_tile_free(*own, 64 * 8 + 3, 64 * 8));
    EXPECT_FALSE(step.is_own_tile_free(*own, 64 * 8 + 3, 64 * 8 + 1));
    EXPECT_TRUE(step.is_own_tile_free(*own, 64 * 8, 64 * 8 + 3));
    EXPECT_FALSE(step.is_own_tile_free(*own, 64 * 8 + 7, 64 * 8 + 3));
    EXPECT_FALSE(step.is_own_tile_free(*own, 0, 60 * 8 + 3));
    EXPECT_FALSE(step.is_own_tile_free(*own, 127 * 8 + 7, 60 * 8 + 3));
    EXPECT_TRUE(step.is_own_tile_free(*own, 31 * 8 + 4, 31 * 8 + 4));
}

// A tile named in a tile chunk's own frame is the tile at the chunk's origin plus that
// position: inside the chunk, in each neighbour, and in a missing chunk (none).
TEST(OwnChunkTiles, FindTheTileAtTheChunksOriginPlusThePosition) {
    SimWorld sim;
    for (int32_t cy = -2; cy <= 0; ++cy) {
        for (int32_t cx = 0; cx <= 2; ++cx) {
            if (cx == 2 && cy == 0) continue;  // one neighbour is missing
            sim.add_tile_chunk_only(cx, cy);
        }
    }
    auto tile_map = sim.world().tiles.borrow_mut();
    const UnsafeTiles tiles = make_unsafe_tiles(*tile_map);
    const TileChunkView* own = tiles.get(ChunkPosition{1, -1});
    ASSERT_NE(own, nullptr);
    const OwnChunkTiles own_tiles{own, &tiles};
    for (const int64_t x : {-1, 0, 1, 64, 126, 127, 128, 129}) {
        for (const int64_t y : {-1, 0, 1, 64, 127, 128}) {
            const WorldTilePosition world{own->origin.x + x, own->origin.y + y};
            EXPECT_EQ(get_tile(own_tiles, WorldTilePosition{x, y}), get_tile(tiles, world))
                << x << ", " << y;
        }
    }
    EXPECT_EQ(get_tile(own_tiles, WorldTilePosition{128, 128}), nullptr);  // the missing one
    EXPECT_NE(get_tile(own_tiles, WorldTilePosition{-1, -1}), nullptr);
}

}  // namespace
}  // namespace duskmire
