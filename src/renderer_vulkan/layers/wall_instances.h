#pragma once

#include <cstdint>
#include <vector>

#include "engine/unsafe_slice.h"
#include "engine/wall_chunk.h"
#include "renderer_vulkan/layers/view_grid.h"
#include "renderer_vulkan/layers/wall_vertex.h"
#include "renderer_vulkan/visible_area.h"

namespace duskmire {

using WallChunkBlock = ChunkBlock<WallChunk>;

// Writes view row `row`: each entry holds the wall record there, positions without a chunk are
// empty.
void fill_wall_instances_row(uint64_t row, WorldTilePosition origin, uint32_t view_width,
                             const WallChunkBlock& block, UnsafeSlice<WallVertex> walls);

// The wall layer's per-frame view of the walls: one point per view position, row-major. Owned
// by the wall layer; its scan writes the rows on pool tasks and returns when all are done.
class WallInstances {
public:
    // The view becomes (tiles_w + 3) × (tiles_h + 3) tiles, all empty.
    void resize(uint32_t tiles_w, uint32_t tiles_h);

    // Rewrites every entry for the view whose first tile is the area's `first_tile`, one pool
    // task per row, and keeps the area's `offset`.
    void scan(const VisibleArea& area, const WallMap& walls);

    TileViewSize view_size() const { return view_size_; }
    WorldTilePosition origin() const { return origin_; }
    WindowPixelPosition view_offset() const { return view_offset_; }
    const std::vector<WallVertex>& walls() const { return walls_; }

private:
    TileViewSize view_size_;
    WorldTilePosition origin_;
    WindowPixelPosition view_offset_;
    std::vector<WallVertex> walls_;
    WallChunkBlock block_;
};

}  // namespace duskmire
