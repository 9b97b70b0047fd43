#pragma once

#include <cstdint>
#include <functional>

#include "engine/hooks.h"
#include "engine/material.h"
#include "engine/tile_chunk.h"
#include "engine/tile_chunk_view.h"
#include "platform/chacha.h"
#include "platform/shared.h"

namespace duskmire {

struct MaterialChunk;
struct MaterialChunkView;
class DirtyGrid;
struct FullnessView;

// The six operations through which material writers outside the step report cell changes
// and ask about or change tiles. Built once by the world; the closures hold the shared tile
// map and hooks and check their borrows, so they belong to the main thread.
struct WorldCallbacks {
    // The change reports and the free-cell question have the listeners' own signatures.
    using OnMaterialSet = Hooks::MaterialSetHook;
    using OnCellChanged = Hooks::CellChangedHook;
    using CellQuery = Hooks::BlockerHook;
    using TileKindQuery = std::function<uint8_t(int64_t world_x, int64_t world_y)>;
    using TileAction = std::function<bool(const WorldCallbacks& table, MaterialChunk& chunk,
                                          ChaCha12Rng& rng, int64_t tile_x, int64_t tile_y)>;

    OnMaterialSet on_material_set;
    OnCellChanged on_cell_changed;
    CellQuery is_tile_free;
    TileKindQuery tile_kind_at;
    TileAction remove_tile;  // true when a block was removed
    TileAction mask_tile;    // true when the block was masked
};

// The same six operations for the material step, called per cell write from the pool's
// workers. Plain functions over the step's unchecked tile view: no captures, no shared
// handles, no locks. The one piece of state is the tick's fullness view, handed to
// `on_cell_changed`.
struct StepCallbacks {
    using OnMaterialSet = void (*)(const UnsafeTiles& tiles, int32_t chunk_x, int32_t chunk_y,
                                   uint64_t local_x, uint64_t local_y,
                                   OptionalMaterial new_material);
    using OnCellChanged = void (*)(FullnessView& fullness, const UnsafeTiles& tiles,
                                   int32_t chunk_x, int32_t chunk_y, uint64_t local_x,
                                   uint64_t local_y, int64_t world_x, int64_t world_y,
                                   MaterialChange change);
    using CellQuery = bool (*)(const UnsafeTiles& tiles, int64_t world_x, int64_t world_y);
    using TileKindQuery = uint8_t (*)(const UnsafeTiles& tiles, int64_t world_x, int64_t world_y);
    using TileAction = bool (*)(const UnsafeTiles& tiles, DirtyGrid& dirty,
                                const StepCallbacks& table, MaterialChunkView& chunk,
                                ChaCha12Rng& rng, int64_t tile_x, int64_t tile_y);

    FullnessView* fullness = nullptr;  // the tick's view, owned by the step
    OnMaterialSet on_material_set = nullptr;
    OnCellChanged on_cell_changed = nullptr;
    CellQuery is_tile_free = nullptr;
    TileKindQuery tile_kind_at = nullptr;
    TileAction remove_tile = nullptr;
    TileAction mask_tile = nullptr;

    // Reports a cell write: `on_material_set`, then `on_cell_changed` with the fullness view.
    void notify(const UnsafeTiles& tiles, int32_t chunk_x, int32_t chunk_y, uint64_t local_x,
                uint64_t local_y, int64_t world_x, int64_t world_y, MaterialChange change) const {
        on_material_set(tiles, chunk_x, chunk_y, local_x, local_y, change.new_material);
        on_cell_changed(*fullness, tiles, chunk_x, chunk_y, local_x, local_y, world_x, world_y,
                        change);
    }
};

// The outside table over the world's shared tile map and hooks; each closure keeps its own
// handles (on_material_set: hooks; on_cell_changed, is_tile_free, remove_tile: tiles and
// hooks; tile_kind_at, mask_tile: tiles).
WorldCallbacks make_world_callbacks(const Shared<TileMap>& tiles, const Shared<Hooks>& hooks);

// The step table over the tick's fullness view; the view must outlive the table.
StepCallbacks make_step_callbacks(FullnessView& fullness);

// True when the table's `on_material_set`, `on_cell_changed`, `is_tile_free`, `tile_kind_at` and
// `mask_tile` are the engine's own, as `make_step_callbacks` makes them, so that the step may run
// their bodies inline (of `mask_tile`, its test for a block masked already).
bool has_engine_callbacks(const StepCallbacks& table);

}  // namespace duskmire
