#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "engine/fullness_grid_view.h"
#include "engine/fullness_view.h"
#include "engine/light_position.h"
#include "engine/material.h"
#include "engine/material_record.h"
#include "engine/positions.h"
#include "engine/tile_chunk_view.h"
#include "engine/tile_rules.h"
#include "engine/units.h"
#include "engine/world_callbacks.h"

namespace duskmire {

// The tile chunk over one material chunk (the same area: 128 tiles are 1024 cells), with the
// step's whole tile view for the tiles beyond it. A lookup inside the chunk is an index; one
// outside goes through the map. A chunk of none looks every tile up in the map.
struct ChunkTiles {
    const TileChunkView* chunk = nullptr;
    const UnsafeTiles* all = nullptr;
};

[[gnu::always_inline]] inline Tile* get_tile_mut(const ChunkTiles& tiles,
                                                 WorldTilePosition position) {
    if (tiles.chunk != nullptr) {
        const uint64_t x = static_cast<uint64_t>(position.x - tiles.chunk->origin.x);
        const uint64_t y = static_cast<uint64_t>(position.y - tiles.chunk->origin.y);
        if (x < TILE_CHUNK_SIZE && y < TILE_CHUNK_SIZE) {
            return tiles.chunk->tile_at(x + y * TILE_CHUNK_SIZE);
        }
    }
    return get_tile_mut(*tiles.all, position);
}
[[gnu::always_inline]] inline const Tile* get_tile(const ChunkTiles& tiles,
                                                   WorldTilePosition position) {
    return get_tile_mut(tiles, position);
}

// The same for a caller that names tiles in the tile chunk's own frame (tile (0, 0) is the
// chunk's first) and has checked that the chunk holds all its tiles. A tile inside the chunk
// is an index away; one outside is found in the map at its world position, the chunk's origin
// added.
struct OwnChunkTiles {
    const TileChunkView* chunk = nullptr;  // never none
    const UnsafeTiles* all = nullptr;
};

[[gnu::noinline]] inline const Tile* get_tile_beyond(const OwnChunkTiles& tiles,
                                                     WorldTilePosition position) {
    return get_tile(*tiles.all, WorldTilePosition{tiles.chunk->origin.x + position.x,
                                                  tiles.chunk->origin.y + position.y});
}
[[gnu::always_inline]] inline const Tile* get_tile(const OwnChunkTiles& tiles,
                                                   WorldTilePosition position) {
    const uint64_t x = static_cast<uint64_t>(position.x);
    const uint64_t y = static_cast<uint64_t>(position.y);
    if (x < TILE_CHUNK_SIZE && y < TILE_CHUNK_SIZE) [[likely]] {
        return tiles.chunk->tiles.data() + (x + y * TILE_CHUNK_SIZE);
    }
    return get_tile_beyond(tiles, position);
}

// The step's callback table as a region task uses it, resolved once: when the table holds the
// engine's own callbacks (as `make_step_callbacks` makes them), the cell-change rule (the mask
// bookkeeping and the fullness update) and the tile-free test run inline, on the tile chunk and
// the fullness grid that the step looked up once per chunk; any other table (the tests'
// recording listeners) is called through its function pointers, every notification in the
// order the table expects.
//
// The engine's `on_material_set` does nothing, and its `on_cell_changed` reads only the tags of
// the change: a write that keeps the cell's material (a liquid rewriting its direction, a fire
// burning down) changes nothing and is not reported at all; a swap inside one light cell
// leaves its counts as they were. The changes that matter go to the fullness grid as tags.
//
// Made per task (or per tile action) on the pool thread that uses it; holds references only.
class ResolvedStepCallbacks {
public:
    ResolvedStepCallbacks(const StepCallbacks& table, const UnsafeTiles& tiles)
        : table_(table), tiles_(tiles), engine_(has_engine_callbacks(table)) {
        if (table.fullness != nullptr) {
            light_multiplier_ = table.fullness->light_multiplier;
            const uint64_t units = light_cell_units(light_multiplier_);
            if (units != 0 && std::has_single_bit(units)) light_shift_ = std::countr_zero(units);
        }
    }

    const StepCallbacks& table() const { return table_; }
    // Whether the table holds the engine's own callbacks, which run inline.
    bool engine() const { return engine_; }
    const UnsafeTiles& tiles() const { return tiles_; }

    // The grid of chunk (chunk_x, chunk_y) in the tick's fullness view, none without one.
    const FullnessGridView* fullness_grid(int32_t chunk_x, int32_t chunk_y) const {
        if (table_.fullness == nullptr || table_.fullness->grids.empty()) return nullptr;
        return table_.fullness->grids.get(ChunkPosition{chunk_x, chunk_y});
    }

    // One cell (x, y) of chunk (chunk_x, chunk_y), whose first cell is world cell `origin`, went
    // from `old_cell` to `new_cell`: `on_material_set`, then `on_cell_changed`. `grid` is the
    // chunk's fullness grid as the step looked it up, none to look it up here. `kEngine`: the
    // caller knows that the table holds the engine's callbacks and that `grid` is the chunk's
    // grid (none when it has none) and covers the chunk (`covers_chunk`), so the light cells
    // are written unchecked. World cells are worked out only on the paths that need them.
    template <bool kEngine = false>
    [[gnu::always_inline]] void report_write(int32_t chunk_x, int32_t chunk_y,
                                             const FullnessGridView* grid,
                                             WorldMaterialPosition origin, uint64_t x, uint64_t y,
                                             Cell old_cell, Cell new_cell) const {
        if (!kEngine && !engine_) [[unlikely]] {
            call_write(chunk_x, chunk_y, x, y, world_of(origin, x, y), old_cell, new_cell);
            return;
        }
        const uint8_t old_tag = cell_optional_tag(old_cell);
        const uint8_t new_tag = cell_optional_tag(new_cell);
        if (old_tag == new_tag) return;
        if (kEngine && is_unseen_tag(old_tag) && is_unseen_tag(new_tag)) return;
        if (is_mask_tag(old_tag)) [[unlikely]] {
            count_down_mask_at(world_of(origin, x, y), old_cell, new_cell);
        }
        if (!kEngine && grid == nullptr) grid = fullness_grid(chunk_x, chunk_y);
        if (grid == nullptr) return;
        const LightCellPosition light = light_cell(x, y);
        grid->apply_tag_change<!kEngine>(light.x, light.y, old_tag, new_tag);
    }

    // Cells a and b of one chunk exchanged their contents (`old_a` went to b, `old_b` to a):
    // `on_material_set` for a and b, then `on_cell_changed` for a and b.
    template <bool kEngine = false>
    [[gnu::always_inline]] void report_swap(int32_t chunk_x, int32_t chunk_y,
                                            const FullnessGridView* grid,
                                            WorldMaterialPosition origin, ChunkMaterialPosition a,
                                            Cell old_a, ChunkMaterialPosition b,
                                            Cell old_b) const {
        if (!kEngine && !engine_) [[unlikely]] {
            call_swap(chunk_x, chunk_y, a, world_of(origin, a.x, a.y), old_a, b,
                      world_of(origin, b.x, b.y), old_b);
            return;
        }
        const uint8_t tag_a = cell_optional_tag(old_a);
        const uint8_t tag_b = cell_optional_tag(old_b);
        if (tag_a == tag_b) return;
        if (kEngine && is_unseen_tag(tag_a) && is_unseen_tag(tag_b)) return;
        if (is_mask_tag(tag_a)) [[unlikely]] {
            count_down_mask_at(world_of(origin, a.x, a.y), old_a, old_b);
        }
        if (is_mask_tag(tag_b)) [[unlikely]] {
            count_down_mask_at(world_of(origin, b.x, b.y), old_b, old_a);
        }
        if (!kEngine && grid == nullptr) grid = fullness_grid(chunk_x, chunk_y);
        if (grid == nullptr) return;
        if (same_light_cell(a, b)) return;  // the two changes cancel out
        const LightCellPosition light_a = light_cell(a.x, a.y);
        const LightCellPosition light_b = light_cell(b.x, b.y);
        grid->apply_tag_swap<!kEngine>(light_a.x, light_a.y, light_b.x, light_b.y, tag_a, tag_b);
    }

    // `is_tile_free` for a world cell that lies in the given tile chunk (none when the step had
    // no tile chunk there).
    [[gnu::always_inline]] bool is_tile_free(const TileChunkView* tile_chunk, int64_t world_x,
                                             int64_t world_y) const {
        if (!engine_) [[unlikely]] return table_.is_tile_free(tiles_, world_x, world_y);
        return tile_allows_material(ChunkTiles{tile_chunk, &tiles_}, world_x, world_y);
    }

    // `is_tile_free` for cell (x, y) of a material chunk, given the tile chunk at the same
    // chunk position, which the caller has checked to hold all its tiles (see
    // `TileChunkView::tile_of_own_cell`): the rule can work in the chunk's own frame (world
    // cells are needed only for another table's test).
    template <bool kEngine = false>
    [[gnu::always_inline]] bool is_own_tile_free(const TileChunkView& tile_chunk, uint64_t x,
                                                 uint64_t y) const {
        if (!kEngine && !engine_) [[unlikely]] return is_tile_free_by_table(tile_chunk, x, y);
        const Tile& tile = tile_chunk.tile_of_own_cell(x, y);
        if (lets_material_in_everywhere(tile)) [[likely]] return true;
        // A solid block: its neighbours are found from its own place in the chunk's frame.
        const OwnChunkTiles tiles{&tile_chunk, &tiles_};
        const auto tile_x = static_cast<int64_t>(x / CELLS_PER_TILE);
        const auto tile_y = static_cast<int64_t>(y / CELLS_PER_TILE);
        return solid_tile_lets_in(
            cell_in_tile(static_cast<int64_t>(x)), cell_in_tile(static_cast<int64_t>(y)),
            [&tiles, tile_x, tile_y](int64_t dx, int64_t dy) [[gnu::always_inline]] {
                return is_empty_tile(get_tile(tiles, {tile_x + dx, tile_y + dy}));
            });
    }

    uint8_t tile_kind_at(int64_t world_x, int64_t world_y) const {
        return table_.tile_kind_at(tiles_, world_x, world_y);
    }

    // Whether the light cell over every cell of a chunk lies inside the chunk's fullness grid
    // (none: nothing is written), checked once so that the engine's reports may leave out
    // changes that write no light cell. Only for a light cell that is a shift away.
    bool covers_chunk(const FullnessGridView* grid) const {
        if (grid == nullptr) return true;
        if (light_shift_ < 0) return false;
        constexpr uint64_t kLast = MATERIAL_CHUNK_SIZE - 1;
        const LightCellPosition last = light_cell(kLast, kLast);
        return last.x < grid->side && last.y * grid->side + last.x < grid->cell_count;
    }

private:
    // Another table's `is_tile_free` for cell (x, y) of the material chunk over `tile_chunk`.
    [[gnu::noinline]] bool is_tile_free_by_table(const TileChunkView& tile_chunk, uint64_t x,
                                                 uint64_t y) const {
        const WorldMaterialPosition origin = tile_chunk.origin.to_world_material_position();
        return table_.is_tile_free(tiles_, origin.x + static_cast<int64_t>(x),
                                   origin.y + static_cast<int64_t>(y));
    }

    // Another table's listeners, called in the order the reports promise.
    [[gnu::noinline]] void call_write(int32_t chunk_x, int32_t chunk_y, uint64_t x, uint64_t y,
                                      WorldMaterialPosition world, Cell old_cell,
                                      Cell new_cell) const {
        table_.notify(tiles_, chunk_x, chunk_y, x, y, world.x, world.y,
                      cell_change(old_cell, new_cell));
    }
    [[gnu::noinline]] void call_swap(int32_t chunk_x, int32_t chunk_y, ChunkMaterialPosition a,
                                     WorldMaterialPosition world_a, Cell old_a,
                                     ChunkMaterialPosition b, WorldMaterialPosition world_b,
                                     Cell old_b) const {
        const MaterialChange change_a = cell_change(old_a, old_b);
        const MaterialChange change_b = cell_change(old_b, old_a);
        table_.on_material_set(tiles_, chunk_x, chunk_y, a.x, a.y, change_a.new_material);
        table_.on_material_set(tiles_, chunk_x, chunk_y, b.x, b.y, change_b.new_material);
        table_.on_cell_changed(*table_.fullness, tiles_, chunk_x, chunk_y, a.x, a.y, world_a.x,
                               world_a.y, change_a);
        table_.on_cell_changed(*table_.fullness, tiles_, chunk_x, chunk_y, b.x, b.y, world_b.x,
                               world_b.y, change_b);
    }

    static WorldMaterialPosition world_of(WorldMaterialPosition origin, uint64_t x, uint64_t y) {
        return {origin.x + static_cast<int64_t>(x), origin.y + static_cast<int64_t>(y)};
    }

    // The mask bookkeeping acts only on changes that start from a mask material.
    static bool is_mask_tag(uint8_t tag) { return is_mask(static_cast<MaterialTag>(tag)); }
    // A material that neither blocks nor emits light (methane, smoke), or none: a change
    // between two of them leaves every light cell as it was (a fill or an emptying adds 0) and
    // touches no mask, so the engine's rule has nothing to do.
    static bool is_unseen_tag(uint8_t tag) {
        return fullness_detail::WEIGHT[tag & 15] == 0 && fullness_detail::BURNING[tag & 15] == 0;
    }
    [[gnu::noinline]] void count_down_mask_at(WorldMaterialPosition world, Cell old_cell,
                                              Cell new_cell) const {
        count_down_mask(tiles_, world.x, world.y, cell_change(old_cell, new_cell));
    }

    // Whether two cells of a chunk lie in one light cell. With the conversion a shift, when
    // their offsets in world units differ only in the bits that the shift drops.
    [[gnu::always_inline]] bool same_light_cell(ChunkMaterialPosition a,
                                                ChunkMaterialPosition b) const {
        if (light_shift_ >= 0) [[likely]] {
            return ((((a.x ^ b.x) | (a.y ^ b.y)) * MATERIAL_CELL_SIZE) >> light_shift_) == 0;
        }
        return light_cell(a.x, a.y) == light_cell(b.x, b.y);
    }

    [[gnu::always_inline]] LightCellPosition light_cell(uint64_t x, uint64_t y) const {
        if (light_shift_ >= 0) [[likely]] {
            return {(x * MATERIAL_CELL_SIZE) >> light_shift_,
                    (y * MATERIAL_CELL_SIZE) >> light_shift_};
        }
        return light_cell_position(x, y, light_multiplier_);  // fatal for an unusable multiplier
    }

    const StepCallbacks& table_;
    const UnsafeTiles& tiles_;
    bool engine_ = false;
    uint64_t light_multiplier_ = 1;
    int light_shift_ = -1;  // the light-cell conversion as a shift, -1 when it is none
};

// The resolved table of a caller that has found it to hold the engine's own callbacks (a
// task's own-chunk access): the same reports and tests, without asking the table each time.
class EngineStepCallbacks {
public:
    explicit EngineStepCallbacks(const ResolvedStepCallbacks& step) : step_(step) {}

    static constexpr bool engine() { return true; }

    template <class... Args>
    [[gnu::always_inline]] void report_write(Args&&... args) const {
        step_.report_write<true>(std::forward<Args>(args)...);
    }
    template <class... Args>
    [[gnu::always_inline]] void report_swap(Args&&... args) const {
        step_.report_swap<true>(std::forward<Args>(args)...);
    }
    [[gnu::always_inline]] bool is_own_tile_free(const TileChunkView& tile_chunk, uint64_t x,
                                                 uint64_t y) const {
        return step_.is_own_tile_free<true>(tile_chunk, x, y);
    }
    // The engine's `tile_kind_at` for cell (x, y) of the material chunk over `tile_chunk`.
    static uint8_t own_tile_kind(const TileChunkView& tile_chunk, uint64_t x, uint64_t y) {
        return static_cast<uint8_t>(tile_chunk.tile_of_own_cell(x, y).kind());
    }

private:
    const ResolvedStepCallbacks& step_;
};

}  // namespace duskmire
