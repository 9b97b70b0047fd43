/*
 * Turns the wall chunks under the view into a flat array of points, one per tile. A resize fixes
 * the array's size, then a scan looks up the chunk block once on the calling thread and lets the
 * row tasks read it while they write their own entries.
 */
#include "renderer_vulkan/layers/wall_instances.h"

namespace duskmire {

void fill_wall_instances_row(uint64_t row, WorldTilePosition origin, uint32_t view_width,
                             const WallChunkBlock& block, UnsafeSlice<WallVertex> walls) {
    for_each_chunk_run(row, origin, view_width, block,
                       [&](size_t out, const WallChunk* chunk, uint64_t first, uint64_t run) {
                           if (chunk == nullptr) {
                               // The array still holds the previous scan, so positions without a
                               // chunk must be cleared too.
                               for (uint64_t i = 0; i < run; ++i) walls.write(out + i, WallVertex{});
                               return;
                           }
                           for (uint64_t i = 0; i < run; ++i) {
                               const Wall* wall = chunk->wall_at(first + i);
                               walls.write(out + i, wall != nullptr ? WallVertex{wall->wall_id, wall->style}
                                                                    : WallVertex{});
                           }
                       });
}

void WallInstances::resize(uint32_t tiles_w, uint32_t tiles_h) {
    view_size_ = {tiles_w + VIEW_MARGIN_TILES, tiles_h + VIEW_MARGIN_TILES};
    walls_.assign(size_t{view_size_.width} * view_size_.height, WallVertex{});
}

void WallInstances::scan(const VisibleArea& area, const WallMap& walls) {
    origin_ = area.first_tile;
    look_up_chunks(walls, origin_, view_size_, block_);
    const UnsafeSlice<WallVertex> out(walls_);
    // Row r writes only entries r·width to (r + 1)·width − 1, so the tasks share the array without
    // locks.
    for_each_view_row(view_size_.height, [&, origin = origin_, width = view_size_.width](uint64_t row) {
        fill_wall_instances_row(row, origin, width, block_, out);
    });
    view_offset_ = area.offset;
}

}  // namespace duskmire
