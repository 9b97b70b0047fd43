/*
 * Turns the chunks around the window into two row-major point arrays of equal size, one for
 * torches and one for the other kinds. resize fixes the view size and must come before scan, which
 * looks up the chunks once and then fills the arrays row by row from that shared block.
 */
#include "renderer_vulkan/layers/tile_instances.h"

#include "engine/units.h"

namespace duskmire {

namespace {

TileVertex front_entry(const Tile& tile) {
    // With back_entry testing the opposite, a tile lands in at most one array and is not drawn
    // twice.
    if (tile.kind() == TileKind::Torch) return {};
    return {tile.masked.is_masked() ? 1u : 0u, static_cast<uint32_t>(tile.kind()), tile.style};
}

// A torch is never masked.
TileVertex back_entry(const Tile& tile) {
    if (tile.kind() != TileKind::Torch) return {};
    return {0u, static_cast<uint32_t>(TileKind::Torch), tile.style};
}

}  // namespace

void fill_tile_instances_row(uint64_t row, WorldTilePosition origin, uint32_t view_width,
                             const TileChunkBlock& block, UnsafeSlice<TileVertex> front,
                             UnsafeSlice<TileVertex> back) {
    for_each_chunk_run(row, origin, view_width, block,
                       [&](size_t out, const TileChunk* chunk, uint64_t first, uint64_t run) {
                           // Empty entries are written rather than skipped, because the arrays
                           // still hold the previous scan's tiles.
                           if (chunk == nullptr) {
                               for (uint64_t i = 0; i < run; ++i) {
                                   front.write(out + i, TileVertex{});
                                   back.write(out + i, TileVertex{});
                               }
                               return;
                           }
                           for (uint64_t i = 0; i < run; ++i) {
                               const Tile* tile = chunk->tile_at(first + i);
                               front.write(out + i, tile != nullptr ? front_entry(*tile) : TileVertex{});
                               back.write(out + i, tile != nullptr ? back_entry(*tile) : TileVertex{});
                           }
                       });
}

void TileInstances::resize(uint32_t tiles_w, uint32_t tiles_h) {
    view_size_ = {tiles_w + VIEW_MARGIN_TILES, tiles_h + VIEW_MARGIN_TILES};
    // Widened before multiplying so that the product is not computed in 32 bits.
    const size_t count = size_t{view_size_.width} * view_size_.height;
    front_.assign(count, TileVertex{});
    back_.assign(count, TileVertex{});
}

void TileInstances::scan(const VisibleArea& area, const TileMap& tiles) {
    origin_ = area.first_tile;
    // Must precede the row tasks, which only read block_.
    look_up_chunks(tiles, origin_, view_size_, block_);
    // The tasks write through these slices without locking; that holds because each row writes its
    // own entries and the vectors are not resized meanwhile.
    const UnsafeSlice<TileVertex> front(front_);
    const UnsafeSlice<TileVertex> back(back_);
    for_each_view_row(view_size_.height, [&, origin = origin_, width = view_size_.width](uint64_t row) {
        fill_tile_instances_row(row, origin, width, block_, front, back);
    });
    view_offset_ = area.offset;
}

}  // namespace duskmire
