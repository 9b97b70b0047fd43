/*
 * Copies the start chunks out of a world and puts them back later, so that several runs can begin
 * from the same tiles and materials. Each copy travels with its chunk coordinates, which the
 * restore uses as the map key. The restore swaps tiles first, then materials, and last walks the
 * restored tile map to renew the fullness grids.
 */
#include "benchmark/world_snapshot.h"

#include "client/client.h"
#include "client/client_config.h"
#include "engine/light_position.h"
#include "platform/fatal.h"

namespace duskmire {
namespace {

[[noreturn]] void missing_chunk(const char* what, ChunkPosition position) {
    fatal(std::string("No ") + what + " at " + to_string(position));
}

}  // namespace

StartChunks snapshot_start_chunks(const World& world) {
    StartChunks saved;
    for (int32_t x = START_CHUNK_FIRST; x <= START_CHUNK_LAST; ++x) {
        for (int32_t y = START_CHUNK_FIRST; y <= START_CHUNK_LAST; ++y) {
            const auto tiles = world.tiles.borrow();
            const TileChunk* tile_chunk = tiles->get({x, y});
            if (tile_chunk == nullptr) missing_chunk("tile chunk", {x, y});
            const MaterialChunk* material_chunk = world.materials.chunks.get({x, y});
            if (material_chunk == nullptr) missing_chunk("material chunk", {x, y});
            // Both lookups have succeeded by now, so the two lists stay parallel: entry i of each
            // is the same chunk.
            saved.tiles.push_back({x, y, *tile_chunk});
            saved.materials.push_back({x, y, *material_chunk});
        }
    }
    return saved;
}

void restore_world(World& world, const Shared<FullnessMap>& fullness,
                   uint64_t light_multiplier, const StartChunks& saved) {
    for (const SavedTileChunk& entry : saved.tiles) {
        const ChunkPosition position{entry.chunk_x, entry.chunk_y};
        // This borrow ends with each pass, so none is left open when the shared borrow for the
        // grids is taken below.
        auto tiles = world.tiles.borrow_mut();
        if (!tiles->remove(position)) missing_chunk("tile chunk", position);
        // The entry is const, so the map gets a copy and the same snapshot can serve another
        // restore.
        tiles->insert(position, entry.chunk);
    }
    for (const SavedMaterialChunk& entry : saved.materials) {
        const ChunkPosition position{entry.chunk_x, entry.chunk_y};
        if (!world.materials.chunks.remove(position)) missing_chunk("material chunk", position);
        world.materials.chunks.insert(position, entry.chunk);
    }
    const auto tiles = world.tiles.borrow();
    for (const auto& [key, chunk] : *tiles) {
        const ChunkPosition position = chunk.position;
        FullnessGrid grid(fullness_side(light_multiplier), position.x, position.y);
        if (!fullness.borrow_mut()->remove(position)) missing_chunk("fullness grid", position);
        fullness.borrow_mut()->insert(position, std::move(grid));
    }
}

void restore_world(Client& client, const StartChunks& saved) {
    restore_world(client.world(), client.fullness(), client.light_multiplier(), saved);
}

}  // namespace duskmire
