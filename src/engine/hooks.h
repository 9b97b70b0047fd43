#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/material.h"
#include "platform/chacha.h"
#include "platform/fatal.h"
#include "platform/keyed_store.h"
#include "platform/shared.h"

namespace duskmire {

struct MaterialChunk;
struct MaterialChunks;
struct WorldCallbacks;

// The registry of listeners that other subsystems attach to the engine. Outside the step the
// world's callbacks run these stores; the step never touches them.
struct Hooks {
    using MaterialSetHook = std::function<void(int32_t chunk_x, int32_t chunk_y, uint64_t local_x,
                                               uint64_t local_y, OptionalMaterial new_material)>;
    using CellChangedHook =
        std::function<void(int32_t chunk_x, int32_t chunk_y, uint64_t local_x, uint64_t local_y,
                           int64_t world_x, int64_t world_y, MaterialChange change)>;
    // False blocks the cell.
    using BlockerHook = std::function<bool(int64_t world_x, int64_t world_y)>;
    using TileRemovedHook = std::function<void(const WorldCallbacks& table, MaterialChunk& chunk,
                                               ChaCha12Rng& rng, int64_t tile_x, int64_t tile_y)>;
    // False stops the remaining filters.
    using TileRemovedFilter = std::function<bool(const WorldCallbacks& table, MaterialChunk& chunk,
                                                 ChaCha12Rng& rng, int64_t tile_x, int64_t tile_y)>;
    // Runs once, at the end of the next world step.
    using DeferredAction = std::function<void(MaterialChunks& materials)>;

    KeyedStore<MaterialSetHook> material_set_hooks;
    KeyedStore<CellChangedHook> cell_changed_hooks;
    KeyedStore<BlockerHook> blocker_hooks;
    KeyedStore<TileRemovedHook> tile_removed_hooks;
    KeyedStore<TileRemovedFilter> tile_removed_filters;
    std::vector<DeferredAction> deferred_actions;
};

// Runs every callback of one store of the hooks, in ascending key order, with `call`
// (callback -> bool: false stops the pass). No borrow of the hooks is held while a callback
// runs, so a callback may register callbacks or queue actions itself: each callback is taken
// out of its store for its call and put back afterwards. Keys registered during the pass are
// not visited.
template <class Callback, class Call>
void run_hooks(const Shared<Hooks>& hooks, KeyedStore<Callback> Hooks::*store, Call&& call) {
    const std::vector<size_t> keys = ((*hooks.borrow()).*store).keys();
    for (const size_t key : keys) {
        std::optional<Callback> callback = ((*hooks.borrow_mut()).*store).take(key);
        if (!callback) {
            fatal("hook " + std::to_string(key) + " left its store while the hooks ran");
        }
        const bool go_on = call(*callback);
        ((*hooks.borrow_mut()).*store).insert(std::move(*callback));
        if (!go_on) return;
    }
}

}  // namespace duskmire
