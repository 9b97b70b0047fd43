#pragma once

#include <cstdint>
#include <vector>

#include "engine/tile_chunk.h"
#include "engine/unsafe_slice.h"
#include "renderer_vulkan/layers/tile_vertex.h"
#include "renderer_vulkan/layers/view_grid.h"
#include "renderer_vulkan/visible_area.h"

namespace duskmire {

using TileChunkBlock = ChunkBlock<TileChunk>;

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
