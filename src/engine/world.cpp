#include "engine/world.h"

#include <utility>
#include <vector>

#include "engine/tile_chunk_view.h"
#include "engine/world_callbacks.h"

namespace duskmire {

World::World(Shared<Hooks> hooks, uint64_t seed)
    : tiles(Shared<TileMap>::make(tile_chunk_key)),
      walls(Shared<WallMap>::make(tile_chunk_key)),
      materials(make_world_callbacks(tiles, hooks), seed) {}

void World::step(const Shared<Hooks>& hooks, FullnessView fullness) {
    ++tick;
    // Held for the whole step, so nothing on the main thread reaches the tiles while the
    // workers write them through the unchecked view.
    const auto tile_map = tiles.borrow_mut();

    make_unsafe_tiles_timer.begin();
    [[maybe_unused]] const auto first_chunk = tile_map->begin();
    make_unsafe_tiles_timer.end();
    {
        FullnessView tick_fullness = std::move(fullness);
        make_unsafe_hooks_timer.begin();
        const StepCallbacks table = make_step_callbacks(tick_fullness);
        make_unsafe_hooks_timer.end();

        const UnsafeTiles unsafe_tiles = make_unsafe_tiles(*tile_map);
        materials.step(table, tick, unsafe_tiles, material_step_timers);
    }  // the views, the table and the tick's fullness view go here

    std::vector<Hooks::DeferredAction> actions;
    actions.swap(hooks.borrow_mut()->deferred_actions);
    for (Hooks::DeferredAction& action : actions) {
        action(materials);
        action = nullptr;
    }
}

}  // namespace duskmire
