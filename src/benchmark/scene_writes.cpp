/*
 * Puts scene material into the world one cell at a time, with the tile fill going through the same
 * checked write as a single cell.
 */
#include "benchmark/scene_writes.h"

#include "benchmark/scene_shapes.h"

namespace duskmire {

bool set_world_material(MaterialChunks& materials, WorldMaterialPosition cell, MaterialKind kind) {
    MaterialChunk* chunk = materials.chunks.get_at(cell.x, cell.y);
    if (chunk == nullptr) return false;
    const Material material = to_material(kind, materials.rng);
    chunk->set_material(materials.callbacks, material,
                        cell.to_chunk_material_position(chunk->origin()), /*require_free=*/true);
    return true;
}

void fill_tile(MaterialChunks& materials, Vector2 tile, MaterialKind kind) {
    const WorldMaterialPosition corner = tile_to_material_position(tile);
    for (int64_t y = 0; y < 8; ++y) {
        for (int64_t x = 0; x < 8; ++x) {
            // The result is dropped, so cells outside the existing chunks are skipped and the rest
            // of the tile is still filled.
            set_world_material(materials, {corner.x + x, corner.y + y}, kind);
        }
    }
}

}  // namespace duskmire
