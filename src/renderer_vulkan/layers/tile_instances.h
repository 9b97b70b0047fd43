#pragma once

#include <cstdint>
#include <vector>

#include "engine/tile_chunk.h"
#include "engine/unsafe_slice.h"
#include "renderer_vulkan/layers/tile_vertex.h"
#include "renderer_vulkan/visible_area.h"

namespace duskmire {

// View size in tiles.
struct TileViewSize {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const TileViewSize&, const TileViewSize&) = default;
};

// The block of tile chunks that a view reaches, looked up once per scan: `columns` × `rows`
// chunks from chunk (`first_x`, `first_y`), row-major; a missing chunk is null. A view of at
// most 128 tiles per axis needs two by two chunks.
struct TileChunkBlock {
    int64_t first_x = 0;
    int64_t first_y = 0;
    uint64_t columns = 0;
    uint64_t rows = 0;
    std::vector<const TileChunk*> chunks;

    // The chunk holding tile (x, y), which must lie inside the block.
    const TileChunk* chunk_at(int64_t x, int64_t y) const {
        const uint64_t column = static_cast<uint64_t>((x >> 7) - first_x);
        const uint64_t row = static_cast<uint64_t>((y >> 7) - first_y);
        return chunks[column + row * columns];
    }
};

// Looks up every chunk that the view from `origin` of `size` tiles touches. Reuses `block`'s
// storage.
void look_up_tile_chunks(const TileMap& tiles, WorldTilePosition origin, TileViewSize size,
                         TileChunkBlock& block);

// Writes view row `row` of both arrays: torches into `back`, every other kind into `front`,
// the other array's entry empty; positions without a chunk are empty in both.
void fill_tile_instances_row(uint64_t row, WorldTilePosition origin, uint32_t view_width,
                             const TileChunkBlock& block, UnsafeSlice<TileVertex> front,
                             UnsafeSlice<TileVertex> back);

// The tile layer's per-frame view of the blocks: one point per view position in each of two
// arrays, `back` (torches, drawn behind the player and the materials) and `front` (every
// other kind), row-major.
class TileInstances {
public:
    // The view becomes (tiles_w + 3) × (tiles_h + 3) tiles and both arrays empty.
    void resize(uint32_t tiles_w, uint32_t tiles_h);

    // Rewrites every entry of both arrays for the view whose first tile is the area's
    // `first_tile`, one pool task per row, and keeps the area's `offset`.
    void scan(const VisibleArea& area, const TileMap& tiles);

    TileViewSize view_size() const { return view_size_; }
    WorldTilePosition origin() const { return origin_; }
    WindowPixelPosition view_offset() const { return view_offset_; }
    const std::vector<TileVertex>& front() const { return front_; }
    const std::vector<TileVertex>& back() const { return back_; }

private:
    TileViewSize view_size_;
    WorldTilePosition origin_;
    WindowPixelPosition view_offset_;
    std::vector<TileVertex> front_;
    std::vector<TileVertex> back_;
    TileChunkBlock block_;
};

}  // namespace duskmire
