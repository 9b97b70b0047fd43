#include "engine/fullness_view.h"
#include "engine/material_chunks/dirty_grid.h"
#include "engine/material_chunks/material_chunk_view.h"
#include "engine/material_kind.h"
#include "engine/tile_rules.h"
#include "engine/world_callbacks.h"

namespace duskmire {
namespace {

// The step's callbacks run on the pool's workers for every cell write. They touch only the
// tile holding the given cell, its four neighbours, its 64 cells and the light cell over the
// changed cell, which the step's checkerboard keeps apart between concurrent tasks. The two
// called for every write or probe are flattened: the tile and fullness lookups inline.

void step_material_set(const UnsafeTiles&, int32_t, int32_t, uint64_t, uint64_t, OptionalMaterial) {
}

[[gnu::flatten]] void step_cell_changed(FullnessView& fullness, const UnsafeTiles& tiles, int32_t chunk_x,
                       int32_t chunk_y, uint64_t local_x, uint64_t local_y, int64_t world_x,
                       int64_t world_y, MaterialChange change) {
    count_down_mask(tiles, world_x, world_y, change);
    fullness.apply_material_change(chunk_x, chunk_y, local_x, local_y, change,
                                   fullness.light_multiplier);
}

[[gnu::flatten]] bool step_tile_free(const UnsafeTiles& tiles, int64_t world_x, int64_t world_y) {
    return tile_allows_material(tiles, world_x, world_y);
}

uint8_t step_tile_kind(const UnsafeTiles& tiles, int64_t world_x, int64_t world_y) {
    return get_tile_kind(tiles, tile_of_cell(world_x, world_y));
}

WorldMaterialPosition origin_of(const MaterialChunkView& chunk) {
    return {chunk.origin_x, chunk.origin_y};
}

bool step_remove_tile(const UnsafeTiles& tiles, DirtyGrid& dirty, const StepCallbacks& table,
                      MaterialChunkView& chunk, ChaCha12Rng& rng, int64_t tile_x, int64_t tile_y) {
    const WorldTilePosition position{tile_x, tile_y};
    const Tile* tile = get_tile(tiles, position);
    if (tile == nullptr || tile->kind() == TileKind::Empty) return false;
    set_tile(tiles, TileKind::Empty, position);
    // Fill the block's free, empty cells with dirt.
    const ResolvedStepCallbacks step(table, tiles);
    for_each_cell_of_tile(position, origin_of(chunk), [&](ChunkMaterialPosition cell) {
        chunk.set_material(step, dirty, to_material(MaterialKind::Dirt, rng), cell.x, cell.y, true);
    });
    return true;
}

bool step_mask_tile(const UnsafeTiles& tiles, DirtyGrid& dirty, const StepCallbacks& table,
                    MaterialChunkView& chunk, ChaCha12Rng& rng, int64_t tile_x, int64_t tile_y) {
    (void)rng;
    const WorldTilePosition position{tile_x, tile_y};
    const Tile* tile = get_tile(tiles, position);
    if (tile == nullptr || tile->masked.is_masked() || tile->kind() == TileKind::Empty) {
        return false;
    }
    const OptionalMaterial mask = mask_material_for(tile->kind());
    set_fully_masked(tiles, position);
    if (!mask.has_value()) return true;
    const ResolvedStepCallbacks step(table, tiles);
    for_each_cell_of_tile(position, origin_of(chunk), [&](ChunkMaterialPosition cell) {
        chunk.set_material(step, dirty, mask.value(), cell.x, cell.y, false);
    });
    return true;
}

}  // namespace

StepCallbacks make_step_callbacks(FullnessView& fullness) {
    return StepCallbacks{
        &fullness,      step_material_set, step_cell_changed, step_tile_free,
        step_tile_kind, step_remove_tile,  step_mask_tile,
    };
}

bool has_engine_callbacks(const StepCallbacks& table) {
    return table.on_material_set == step_material_set &&
           table.on_cell_changed == step_cell_changed && table.is_tile_free == step_tile_free &&
           table.tile_kind_at == step_tile_kind && table.mask_tile == step_mask_tile;
}

}  // namespace duskmire
