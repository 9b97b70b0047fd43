#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fullness_map.h"
#include "engine/fullness_view.h"
#include "engine/material_kind.h"
#include "engine/material_chunks/dirty_grid.h"
#include "engine/material_chunks/material_view_map.h"
#include "engine/material_chunks/parallel_material_chunk_updater.h"
#include "engine/material_chunks/unsafe_material_chunk.h"
#include "engine/tile_chunk_view.h"
#include "engine/world.h"
#include "engine/world_callbacks.h"

namespace duskmire::testing_support {

// A world of empty tile chunks and material chunks at chosen positions, written and read by
// world cell, stepped as the game does.
class SimWorld {
public:
    explicit SimWorld(uint64_t seed = 3) : world_(hooks_, seed) {}

    void add_chunk(int32_t x, int32_t y) {
        world_.tiles.borrow_mut()->insert({x, y}, TileChunk({x, y}));
        world_.materials.chunks.insert({x, y}, MaterialChunk(x, y));
    }
    void add_tile_chunk_only(int32_t x, int32_t y) {
        world_.tiles.borrow_mut()->insert({x, y}, TileChunk({x, y}));
    }

    World& world() { return world_; }
    const Shared<Hooks>& hooks() { return hooks_; }

    MaterialChunk& chunk_at(int64_t wx, int64_t wy) {
        return *world_.materials.chunks.get_at(wx, wy);
    }
    static ChunkMaterialPosition local(int64_t wx, int64_t wy) {
        return {static_cast<uint64_t>(wx & 1023), static_cast<uint64_t>(wy & 1023)};
    }

    // Writes through the chunk's own operation: not yet updated, region activated.
    void put(int64_t wx, int64_t wy, Material material) {
        chunk_at(wx, wy).set_material(world_.materials.callbacks, material, local(wx, wy), false);
    }
    void put_kind(int64_t wx, int64_t wy, MaterialKind kind) {
        put(wx, wy, to_material(kind, world_.materials.rng));
    }
    // Writes the stored cell directly, activating nothing.
    void put_raw(int64_t wx, int64_t wy, Cell cell) {
        chunk_at(wx, wy).cells[local(wx, wy).index()] = cell;
    }
    Cell cell(int64_t wx, int64_t wy) { return chunk_at(wx, wy).cells[local(wx, wy).index()]; }
    OptionalMaterial material(int64_t wx, int64_t wy) { return cell_optional_material(cell(wx, wy)); }
    bool holds(int64_t wx, int64_t wy, MaterialTag tag) {
        return material(wx, wy).tag == static_cast<uint8_t>(tag);
    }

    void set_block(TileKind kind, int64_t tx, int64_t ty) {
        set_tile(*world_.tiles.borrow_mut(), kind, {tx, ty});
    }
    Tile tile(int64_t tx, int64_t ty) { return *get_tile(*world_.tiles.borrow(), {tx, ty}); }

    UpdateRegion& region_of(int64_t wx, int64_t wy) {
        const ChunkMaterialPosition p = local(wx, wy);
        return chunk_at(wx, wy).region(p.x / 64, p.y / 64);
    }

    void step(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) world_.step(hooks_, FullnessView{});
    }

    // Every cell of every chunk, in chunk key order, for comparisons.
    std::vector<Cell> snapshot() {
        std::vector<std::pair<uint64_t, const MaterialChunk*>> chunks;
        for (const auto& [key, chunk] : world_.materials.chunks) chunks.emplace_back(key, &chunk);
        std::sort(chunks.begin(), chunks.end());
        std::vector<Cell> cells;
        for (const auto& [key, chunk] : chunks) {
            cells.insert(cells.end(), chunk->cells.begin(), chunk->cells.end());
        }
        return cells;
    }

private:
    Shared<Hooks> hooks_ = Shared<Hooks>::make();
    World world_;
};
// One chunk's fullness grid, with light cells of 4 x 4 material cells, and the engine's step
// table reporting into it. The table refers to the view, so the whole is built in place.
struct ChunkFullness {
    static constexpr uint64_t kLightMultiplier = 2;

    explicit ChunkFullness(ChunkPosition chunk)
        : grids([chunk] {
              FullnessMap map;
              map.insert(chunk, FullnessGrid(fullness_side(kLightMultiplier), chunk.x, chunk.y));
              return map;
          }()),
          view([this] {
              FullnessView v = grids.view();
              v.light_multiplier = kLightMultiplier;
              return v;
          }()),
          table(make_step_callbacks(view)) {}
    ChunkFullness(const ChunkFullness&) = delete;
    ChunkFullness& operator=(const ChunkFullness&) = delete;

    FullnessMap grids;
    FullnessView view;
    StepCallbacks table;
};

// Everything a rule needs to run outside a step: the step's views over a SimWorld, the real
// step table, a dirty grid and a generator, and the access of one chunk.
class RuleBench {
public:
    RuleBench(SimWorld& sim, ChunkPosition own, int64_t grid_x, int64_t grid_y, uint64_t seed,
              std::optional<StepCallbacks> table = std::nullopt)
        : tile_guard_(sim.world().tiles.borrow_mut()),
          tiles_(make_unsafe_tiles(*tile_guard_)),
          table_(table ? *table : make_step_callbacks(fullness_)),
          views_(make_unsafe_chunks(sim.world().materials.chunks, table_, tiles_)),
          grid_(grid_x, grid_y),
          rng_(seed),
          access_(*views_.views.get(own), tiles_, views_, grid_, rng_) {}

    UnsafeMaterialChunk& access() { return access_; }
    DirtyGrid& grid() { return grid_; }
    ChaCha12Rng& rng() { return rng_; }
    // A tile as the step's view sees it (the world's map stays borrowed meanwhile).
    Tile tile(int64_t tx, int64_t ty) const { return *get_tile(tiles_, WorldTilePosition{tx, ty}); }

private:
    FullnessView fullness_;
    Shared<TileMap>::RefMut tile_guard_;
    UnsafeTiles tiles_;
    StepCallbacks table_;
    MaterialViewMap views_;
    DirtyGrid grid_;
    ChaCha12Rng rng_;
    UnsafeMaterialChunk access_;
};

// The first seed from `start` whose generator's first 64-bit draw satisfies `accept`.
template <class Accept>
uint64_t find_seed(Accept&& accept, uint64_t start = 0) {
    for (uint64_t seed = start;; ++seed) {
        ChaCha12Rng rng(seed);
        if (accept(rng)) return seed;
    }
}

// One chunk; the cell under test sits at (100, 100), with room around it on every side.
class OneChunkRuleTest : public ::testing::Test {
protected:
    static constexpr int64_t kX = 100;
    static constexpr int64_t kY = 100;
    SimWorld sim;

    void SetUp() override { sim.add_chunk(0, 0); }
    void put(std::initializer_list<std::pair<int64_t, int64_t>> offsets, Material material) {
        for (const auto& [dx, dy] : offsets) sim.put(kX + dx, kY + dy, material);
    }
    Cell at(int64_t dx, int64_t dy) { return sim.cell(kX + dx, kY + dy); }
};

}  // namespace duskmire::testing_support
