/*
 * Generated tiles and walls are produced once in a temporary world, then copied into a separate
 * world for each scene, which is stepped and reduced to hashes. The constructor puts the start
 * chunks, fullness grids and material chunks in place before `build_scene` writes into the world.
 * Each step lends the fullness grids to the world, and the checksums read the state left between
 * steps. They walk the chunks in one fixed order, because the hash depends on the order of its
 * words.
 */
#include "benchmark/headless_scene.h"

#include <utility>

#include "client/client_config.h"
#include "engine/cell_change_listener.h"
#include "engine/fullness_view.h"
#include "engine/light_position.h"
#include "engine/material_chunks/material_chunk.h"
#include "engine/world_gen.h"

namespace duskmire {
namespace {

// FNV-1a over 64-bit words.
constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr uint64_t fnv(uint64_t sum, uint64_t word) { return (sum ^ word) * kFnvPrime; }

template <class Visit>
void for_each_start_chunk(Visit&& visit) {
    for (int32_t x = START_CHUNK_FIRST; x <= START_CHUNK_LAST; ++x) {
        for (int32_t y = START_CHUNK_FIRST; y <= START_CHUNK_LAST; ++y) visit(ChunkPosition{x, y});
    }
}

}  // namespace

StartArea generate_start_area() {
    Shared<Hooks> hooks = Shared<Hooks>::make();
    World world(hooks, BENCHMARK_CONFIG.seed);
    const WorldGen generator(BENCHMARK_CONFIG.seed);
    for_each_start_chunk([&](ChunkPosition p) { generator.generate_chunk(world, p.x, p.y); });
    StartArea area;
    for_each_start_chunk([&](ChunkPosition p) {
        area.tiles.push_back(*world.tiles.borrow()->get(p));
        area.walls.push_back(*world.walls.borrow()->get(p));
    });
    return area;
}

// `hooks_` is declared before `world_`, so its default initializer has already run when the world
// receives it.
HeadlessScene::HeadlessScene(const StartArea& area, const Scenario& scenario)
    : world_(std::make_unique<World>(hooks_, BENCHMARK_CONFIG.seed)),
      light_multiplier_(light_multiplier_of(BENCHMARK_CONFIG.scale_index)) {
    for (const TileChunk& chunk : area.tiles) {
        fullness_.borrow_mut()->insert(
            chunk.position, FullnessGrid(fullness_side(light_multiplier_), chunk.position.x,
                                         chunk.position.y));
        world_->tiles.borrow_mut()->insert(chunk.position, chunk);
    }
    for (const WallChunk& chunk : area.walls) {
        world_->walls.borrow_mut()->insert(chunk.position, chunk);
    }
    // The listener shares the grids that `step` later views. Its multiplier must match the one the
    // grids were sized with and the one set on each view.
    hooks_.borrow_mut()->cell_changed_hooks.insert(
        CellChangeListener{fullness_, light_multiplier_});
    for_each_start_chunk(
        [&](ChunkPosition p) { world_->materials.chunks.insert(p, MaterialChunk(p.x, p.y)); });
    build_scene(*world_, scenario);
}

void HeadlessScene::step() {
    // The writing borrow is held until the world's step returns, because the view is taken from
    // these grids.
    auto grids = fullness_.borrow_mut();
    FullnessView view = grids->view();
    view.light_multiplier = light_multiplier_;
    world_->step(hooks_, std::move(view));
}

uint64_t HeadlessScene::cells_checksum() const {
    uint64_t sum = kFnvOffset;
    for_each_start_chunk([&](ChunkPosition p) {
        // The lookup is dereferenced unchecked, so every start chunk must still be in the map; the
        // constructor inserted them all.
        for (const Cell cell : world_->materials.chunks.get(p)->cells) sum = fnv(sum, cell);
    });
    return sum;
}

uint64_t HeadlessScene::fullness_checksum() const {
    uint64_t sum = kFnvOffset;
    const auto grids = fullness_.borrow();
    for_each_start_chunk([&](ChunkPosition p) {
        for (const FullnessCell& cell : grids->get(p)->cells) {
            sum = fnv(sum, cell.count);
            // Going through 32 bits keeps a negative channel from sign-extending: -1 is hashed as
            // 0xffffffff, not as 64 set bits.
            for (const int32_t channel : cell.light) sum = fnv(sum, static_cast<uint32_t>(channel));
        }
    });
    return sum;
}

uint64_t HeadlessScene::tiles_checksum() const {
    uint64_t sum = kFnvOffset;
    const auto tiles = world_->tiles.borrow();
    for_each_start_chunk([&](ChunkPosition p) {
        for (const Tile& tile : tiles->get(p)->tiles) {
            // Packs one tile into a word, with the kind in the low byte, then shape, style and
            // mask tag from bits 8, 16 and 24, and the mask count from bit 32. Kind 2, shape 1 and
            // count 3 with the rest zero give 0x300000102.
            const uint64_t word = uint64_t{static_cast<uint8_t>(tile.kind())} |
                                  uint64_t{tile.tile_type.shape} << 8 | uint64_t{tile.style} << 16 |
                                  uint64_t{static_cast<uint8_t>(tile.masked.tag)} << 24 |
                                  uint64_t{tile.masked.count} << 32;
            sum = fnv(sum, word);
        }
    });
    return sum;
}

}  // namespace duskmire
