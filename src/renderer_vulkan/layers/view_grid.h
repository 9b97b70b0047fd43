#pragma once

// The grid of view tiles that the tile and wall layers fill every frame: its size, the block of
// chunks it reaches, the walk over a row in runs that share one chunk, and the projection of its
// tile units. Plain functions and values; the row walks run on pool tasks and only read.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "engine/chunk_map.h"
#include "engine/positions.h"
#include "engine/units.h"
#include "renderer_vulkan/projection.h"
#include "renderer_vulkan/visible_area.h"

namespace duskmire {

// Tiles the view has beyond the window's size in tiles on each axis: the visible area's margin
// and the part tile of a window that is no whole number of tiles.
inline constexpr uint32_t VIEW_MARGIN_TILES = 3;

// View size in tiles.
struct TileViewSize {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const TileViewSize&, const TileViewSize&) = default;
};

// The view size in tiles that the grid layers start with: the window size in whole tiles,
// rounded down (later resizes from the renderer round up).
TileViewSize window_tiles_rounded_down(float window_width, float window_height);

// The block of chunks that a view reaches, looked up once per scan: `columns` × `rows` chunks
// from chunk (`first_x`, `first_y`), row-major; a missing chunk is null. A view of at most 128
// tiles per axis needs two by two chunks; a larger one (a window over 4000 pixels) needs more,
// and gets them.
template <class Chunk>
struct ChunkBlock {
    int64_t first_x = 0;
    int64_t first_y = 0;
    uint64_t columns = 0;
    uint64_t rows = 0;
    std::vector<const Chunk*> chunks;

    // The chunk holding tile (x, y), which must lie inside the block.
    const Chunk* chunk_at(int64_t x, int64_t y) const {
        const uint64_t column = static_cast<uint64_t>((x >> 7) - first_x);
        const uint64_t row = static_cast<uint64_t>((y >> 7) - first_y);
        return chunks[column + row * columns];
    }
};

// Looks up every chunk that the view from `origin` of `size` tiles touches. Reuses `block`'s
// storage.
template <class Chunk>
void look_up_chunks(const ChunkMap<Chunk>& map, WorldTilePosition origin, TileViewSize size,
                    ChunkBlock<Chunk>& block) {
    block.first_x = origin.x >> 7;
    block.first_y = origin.y >> 7;
    // The chunks of the view's last tile on each axis.
    const int64_t last_x = (origin.x + std::max<int64_t>(size.width, 1) - 1) >> 7;
    const int64_t last_y = (origin.y + std::max<int64_t>(size.height, 1) - 1) >> 7;
    block.columns = static_cast<uint64_t>(std::max<int64_t>(last_x - block.first_x + 1, 2));
    block.rows = static_cast<uint64_t>(std::max<int64_t>(last_y - block.first_y + 1, 2));
    block.chunks.assign(block.columns * block.rows, nullptr);
    for (uint64_t row = 0; row < block.rows; ++row) {
        for (uint64_t column = 0; column < block.columns; ++column) {
            const ChunkPosition position{static_cast<int32_t>(block.first_x + column),
                                         static_cast<int32_t>(block.first_y + row)};
            block.chunks[column + row * block.columns] = map.get(position);
        }
    }
}

// Walks view row `row` (`view_width` tiles from `origin`) in runs of tiles that share one chunk:
// `visit(out, chunk, first, run)` for the entries `out` to `out + run` of a row-major view
// array, with `chunk` the block's chunk there (null when missing) and `first` the chunk-local
// index of the run's first tile. The tiles of a run follow each other in the chunk's rows.
template <class Chunk, class Visit>
void for_each_chunk_run(uint64_t row, WorldTilePosition origin, uint32_t view_width,
                        const ChunkBlock<Chunk>& block, Visit&& visit) {
    const int64_t y = origin.y + static_cast<int64_t>(row);
    const size_t row_start = row * view_width;
    uint64_t column = 0;
    while (column < view_width) {
        const int64_t x = origin.x + static_cast<int64_t>(column);
        const uint64_t left_in_chunk =
            static_cast<uint64_t>(TILE_CHUNK_SIZE - (x & (TILE_CHUNK_SIZE - 1)));
        const uint64_t run = std::min<uint64_t>(view_width - column, left_in_chunk);
        const Chunk* chunk = block.chunk_at(x, y);
        const uint64_t first =
            chunk == nullptr
                ? 0
                : WorldTilePosition{x, y}.to_chunk_tile_position(chunk->origin).index();
        visit(row_start + column, chunk, first, run);
        column += run;
    }
}

// Runs `fill_row(row)` for the rows 0 to `rows` − 1 on the thread pool and returns when every
// row is done. The rows must write disjoint entries.
template <class FillRow>
void for_each_view_row(uint32_t rows, FillRow&& fill_row) {
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, rows),
                      [&](const tbb::blocked_range<uint64_t>& range) {
                          for (uint64_t row = range.begin(); row != range.end(); ++row) fill_row(row);
                      });
}

// Takes view tile units to clip space for a window of `window_width` × `window_height` pixels:
// a view point (x, y) lands on window pixel (offset.x + 32x, offset.y + 32y). A translation
// times a scale, so the scale applies first.
Mat4 view_tile_projection(WindowPixelPosition view_offset, float window_width,
                          float window_height);

}  // namespace duskmire
