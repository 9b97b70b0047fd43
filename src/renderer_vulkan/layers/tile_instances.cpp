#include "renderer_vulkan/layers/tile_instances.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "engine/units.h"

namespace duskmire {

namespace {

constexpr uint32_t kViewMarginTiles = 3;

TileVertex front_entry(const Tile& tile) {
    if (tile.kind() == TileKind::Torch) return {};
    return {tile.masked.is_masked() ? 1u : 0u, static_cast<uint32_t>(tile.kind()), tile.style};
}

// A torch is never masked.
TileVertex back_entry(const Tile& tile) {
    if (tile.kind() != TileKind::Torch) return {};
    return {0u, static_cast<uint32_t>(TileKind::Torch), tile.style};
}

}  // namespace

void look_up_tile_chunks(const TileMap& tiles, WorldTilePosition origin, TileViewSize size,
                         TileChunkBlock& block) {
    block.first_x = origin.x >> 7;
    block.first_y = origin.y >> 7;
    // The chunks of the view's last tile on each axis; a view of at most 128 tiles spans two.
    const int64_t last_x = (origin.x + std::max<int64_t>(size.width, 1) - 1) >> 7;
    const int64_t last_y = (origin.y + std::max<int64_t>(size.height, 1) - 1) >> 7;
    block.columns = static_cast<uint64_t>(std::max<int64_t>(last_x - block.first_x + 1, 2));
    block.rows = static_cast<uint64_t>(std::max<int64_t>(last_y - block.first_y + 1, 2));
    block.chunks.assign(block.columns * block.rows, nullptr);
    for (uint64_t row = 0; row < block.rows; ++row) {
        for (uint64_t column = 0; column < block.columns; ++column) {
            const ChunkPosition position{static_cast<int32_t>(block.first_x + column),
                                         static_cast<int32_t>(block.first_y + row)};
            block.chunks[column + row * block.columns] = tiles.get(position);
        }
    }
}

void fill_tile_instances_row(uint64_t row, WorldTilePosition origin, uint32_t view_width,
                             const TileChunkBlock& block, UnsafeSlice<TileVertex> front,
                             UnsafeSlice<TileVertex> back) {
    const int64_t y = origin.y + static_cast<int64_t>(row);
    const size_t row_start = row * view_width;
    uint64_t column = 0;
    while (column < view_width) {
        const int64_t x = origin.x + static_cast<int64_t>(column);
        // The tiles from x to the chunk's right border share one chunk.
        const uint64_t left_in_chunk =
            static_cast<uint64_t>(TILE_CHUNK_SIZE - (x & (TILE_CHUNK_SIZE - 1)));
        const uint64_t run = std::min<uint64_t>(view_width - column, left_in_chunk);
        const size_t out = row_start + column;
        const TileChunk* chunk = block.chunk_at(x, y);
        if (chunk == nullptr) {
            for (uint64_t i = 0; i < run; ++i) {
                front.write(out + i, TileVertex{});
                back.write(out + i, TileVertex{});
            }
        } else {
            const uint64_t first = WorldTilePosition{x, y}.to_chunk_tile_position(chunk->origin).index();
            for (uint64_t i = 0; i < run; ++i) {
                const Tile* tile = chunk->tile_at(first + i);
                front.write(out + i, tile != nullptr ? front_entry(*tile) : TileVertex{});
                back.write(out + i, tile != nullptr ? back_entry(*tile) : TileVertex{});
            }
        }
        column += run;
    }
}

void TileInstances::resize(uint32_t tiles_w, uint32_t tiles_h) {
    view_size_ = {tiles_w + kViewMarginTiles, tiles_h + kViewMarginTiles};
    const size_t count = size_t{view_size_.width} * view_size_.height;
    front_.assign(count, TileVertex{});
    back_.assign(count, TileVertex{});
}

void TileInstances::scan(const VisibleArea& area, const TileMap& tiles) {
    origin_ = area.first_tile;
    look_up_tile_chunks(tiles, origin_, view_size_, block_);
    const UnsafeSlice<TileVertex> front(front_);
    const UnsafeSlice<TileVertex> back(back_);
    const WorldTilePosition origin = origin_;
    const uint32_t width = view_size_.width;
    const TileChunkBlock& block = block_;
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, view_size_.height),
                      [&](const tbb::blocked_range<uint64_t>& rows) {
                          for (uint64_t row = rows.begin(); row != rows.end(); ++row) {
                              fill_tile_instances_row(row, origin, width, block, front, back);
                          }
                      });
    view_offset_ = area.offset;
}

}  // namespace duskmire
