/*
 * Builds the closures through which material code outside the step reports cell changes and asks
 * about or changes tiles. Cell changes and block removals update the tile map first and run their
 * hooks afterwards, while the free-cell question asks the blocker hooks before the map. A borrow
 * of the tile map lasts for one statement or one small block and is released before hooks or cell
 * writes run, because those can call back through the table and borrow the map again.
 */
#include "engine/world_callbacks.h"

#include "engine/hooks.h"
#include "engine/material_chunks/material_chunk.h"
#include "engine/material_kind.h"
#include "engine/tile_rules.h"

namespace duskmire {
namespace {

// A tile chunk holds the position and the tile there is not empty (a torch counts).
bool holds_block(const TileMap& tiles, WorldTilePosition position) {
    const Tile* tile = get_tile(tiles, position);
    return tile != nullptr && tile->kind() != TileKind::Empty;
}

WorldCallbacks::OnMaterialSet material_set_callback(Shared<Hooks> hooks) {
    return [hooks](int32_t chunk_x, int32_t chunk_y, uint64_t local_x, uint64_t local_y,
                   OptionalMaterial new_material) {
        run_hooks(hooks, &Hooks::material_set_hooks, [&](Hooks::MaterialSetHook& hook) {
            hook(chunk_x, chunk_y, local_x, local_y, new_material);
            return true;
        });
    };
}

WorldCallbacks::OnCellChanged cell_changed_callback(Shared<TileMap> tiles, Shared<Hooks> hooks) {
    return [tiles, hooks](int32_t chunk_x, int32_t chunk_y, uint64_t local_x, uint64_t local_y,
                          int64_t world_x, int64_t world_y, MaterialChange change) {
        // The borrow ends with this statement, so the listeners below can reach the tiles and find
        // the mask already counted down.
        count_down_mask(*tiles.borrow_mut(), world_x, world_y, change);
        run_hooks(hooks, &Hooks::cell_changed_hooks, [&](Hooks::CellChangedHook& hook) {
            hook(chunk_x, chunk_y, local_x, local_y, world_x, world_y, change);
            return true;
        });
    };
}

WorldCallbacks::CellQuery tile_free_callback(Shared<TileMap> tiles, Shared<Hooks> hooks) {
    return [tiles, hooks](int64_t world_x, int64_t world_y) {
        bool blocked = false;
        run_hooks(hooks, &Hooks::blocker_hooks, [&](Hooks::BlockerHook& hook) {
            // A hook answers true for a free cell, so its false blocks. The lambda then returns
            // false to `run_hooks`, and the tile map is not asked at all.
            blocked = !hook(world_x, world_y);
            return !blocked;
        });
        if (blocked) return false;
        return tile_allows_material(*tiles.borrow(), world_x, world_y);
    };
}

WorldCallbacks::TileKindQuery tile_kind_callback(Shared<TileMap> tiles) {
    return [tiles](int64_t world_x, int64_t world_y) {
        return get_tile_kind(*tiles.borrow(), tile_of_cell(world_x, world_y));
    };
}

WorldCallbacks::TileAction remove_tile_callback(Shared<TileMap> tiles, Shared<Hooks> hooks) {
    // The table arrives as an argument because the closure is itself a member of it; a captured
    // reference would dangle once the table was moved.
    return [tiles, hooks](const WorldCallbacks& table, MaterialChunk& chunk, ChaCha12Rng& rng,
                          int64_t tile_x, int64_t tile_y) {
        const WorldTilePosition position{tile_x, tile_y};
        bool removed = false;
        // The shared borrow is a temporary of the condition and is gone before the mutable one is
        // taken in the body.
        if (holds_block(*tiles.borrow(), position)) {
            set_tile(*tiles.borrow_mut(), TileKind::Empty, position);
            // Fill the block's free, empty cells with dirt.
            for_each_cell_of_tile(position, chunk.origin(), [&](ChunkMaterialPosition cell) {
                chunk.set_material(table, to_material(MaterialKind::Dirt, rng), cell, true);
            });
            run_hooks(hooks, &Hooks::tile_removed_hooks, [&](Hooks::TileRemovedHook& hook) {
                hook(table, chunk, rng, tile_x, tile_y);
                return true;
            });
            removed = true;
        }
        // The filters run even when no block was there, and their answers do not alter the
        // returned value.
        run_hooks(hooks, &Hooks::tile_removed_filters, [&](Hooks::TileRemovedFilter& filter) {
            return filter(table, chunk, rng, tile_x, tile_y);
        });
        return removed;
    };
}

WorldCallbacks::TileAction mask_tile_callback(Shared<TileMap> tiles) {
    return [tiles](const WorldCallbacks& table, MaterialChunk& chunk, ChaCha12Rng& rng,
                   int64_t tile_x, int64_t tile_y) {
        (void)rng;
        const WorldTilePosition position{tile_x, tile_y};
        TileKind kind = TileKind::Empty;
        {
            // This borrow must end with the block, before the mutable borrow below. The kind is
            // copied out because the tile pointer should not outlive the borrow.
            const auto map = tiles.borrow();
            const Tile* tile = get_tile(*map, position);
            if (tile == nullptr || tile->masked.is_masked() || tile->kind() == TileKind::Empty) {
                return false;
            }
            kind = tile->kind();
        }
        // The lookup cannot give null, as the same position was found just above and nothing has
        // run since. The mask is set before the cells are filled, so reports from those writes
        // meet a tile already marked.
        get_tile_mut(*tiles.borrow_mut(), position)->masked = TileMask::amount(FULL_MASK_COUNT);

        const OptionalMaterial mask = mask_material_for(kind);
        // A kind without a mask material still counts as masked: no cell is written, yet the
        // result is true.
        if (mask.has_value()) {
            for_each_cell_of_tile(position, chunk.origin(), [&](ChunkMaterialPosition cell) {
                chunk.set_material(table, mask.value(), cell, false);
            });
        }
        return true;
    };
}

}  // namespace

WorldCallbacks make_world_callbacks(const Shared<TileMap>& tiles, const Shared<Hooks>& hooks) {
    // The order must follow the members of `WorldCallbacks`. The last two closures have the same
    // type, so swapping them would still compile.
    return WorldCallbacks{
        material_set_callback(hooks),       cell_changed_callback(tiles, hooks),
        tile_free_callback(tiles, hooks),   tile_kind_callback(tiles),
        remove_tile_callback(tiles, hooks), mask_tile_callback(tiles),
    };
}

}  // namespace duskmire
