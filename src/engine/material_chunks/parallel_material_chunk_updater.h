#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/material_chunks/dirty_grid.h"
#include "engine/material_chunks/mark_reset.h"
#include "engine/material_chunks/material_chunk_view.h"
#include "engine/material_chunks/material_chunks.h"
#include "engine/material_chunks/material_view_map.h"
#include "engine/material_chunks/update_region.h"
#include "engine/positions.h"
#include "engine/tile_chunk_view.h"
#include "engine/world_callbacks.h"
#include "platform/chacha.h"

namespace duskmire {

// The pieces of the material step. Regions are simulated in four checkerboard buckets, one
// after another; the regions of one bucket lie at least a region apart, so their tasks run in
// parallel on the thread pool without locks. Each task records what it touched in its own
// dirty grid; the grids are merged into the real regions on the calling thread at the end.

// One chunk's active regions at the start of a step, with the chunk's parity before the flip
// and the cells each of those regions ran the last time it was simulated.
struct GatheredChunk {
    ChunkPosition position;
    uint8_t parity = 0;
    std::vector<UpdateRegion> regions;
    std::vector<uint32_t> cells_run;
};

// One region to simulate: the view of its chunk, its gathered rectangle and its chunk's
// parity before the flip; `cells_run` estimates its cost for the order of its bucket.
struct RegionElement {
    const MaterialChunkView* view = nullptr;
    UpdateRegion region;
    uint8_t parity = 0;
    uint32_t cells_run = 0;
};

// The buckets in the order they run: (0, 0), (1, 0), (0, 1), (1, 1) by the parities of the
// regions' world positions in region units. Within a bucket the regions that ran the most
// cells last time come first; the order within a bucket changes no result.
inline constexpr size_t BUCKET_COUNT = 4;
using RegionBuckets = std::array<std::vector<RegionElement>, BUCKET_COUNT>;

// One grid per task, in bucket order and, within a bucket, in element order. Every entry is
// filled once `iter_buckets` returns.
using DirtyGrids = std::vector<std::optional<DirtyGrid>>;

// What the tasks of a step leave: their grids, the records each marked in its grid (read out
// by the task, so that the merge reads only those) and the cells each ran, in the same order.
struct TaskResults {
    DirtyGrids grids;
    std::vector<DirtyGrid::MarkedRecords> marked;
    std::vector<uint32_t> cells_run;
};

// Flips every chunk's parity and moves its active regions out (they become inactive).
std::vector<GatheredChunk> gather_active(MaterialChunkMap& chunks);

// The step's view of every chunk, each with its tile chunk and fullness grid looked up, with
// the step table.
MaterialViewMap make_unsafe_chunks(MaterialChunkMap& chunks, const StepCallbacks& table,
                                   const UnsafeTiles& tiles);

// Lists the gathered regions as elements. Their marks are reset by the tasks themselves
// (see mark_reset.h).
std::vector<RegionElement> produce_element_list(const std::vector<GatheredChunk>& gathered,
                                                const MaterialViewMap& views);

// Index of the bucket an element runs in (0 to 3, in running order).
size_t bucket_of(const RegionElement& element);

RegionBuckets produce_buckets(const std::vector<RegionElement>& elements);

// An element as the mark reset sees it: its place, its bucket and its grown rectangle.
ActiveRegion active_region_of(const RegionElement& element);

// Every element of the buckets by place.
ActiveRegions index_active_regions(const RegionBuckets& buckets);

// World cell of a region's top-left cell.
WorldMaterialPosition region_world_origin(const MaterialChunkView& view, const UpdateRegion& region);

// Resets the marks the region's task owns among the running regions `active`, then simulates
// the region with a generator seeded from the tick (the same numbers for every task of a
// tick, whose blocks `random_blocks` keeps for the thread's next task) and returns the cells
// it touched; `cells_run` gets the number of cells it ran.
DirtyGrid update_region_task(const RegionElement& element, uint32_t tick,
                             const MaterialViewMap& views, const UnsafeTiles& tiles,
                             const ActiveRegions& active, ChaChaStreamCache& random_blocks,
                             uint32_t& cells_run);

// Runs the buckets one after another, the tasks of each in parallel: the pool's threads take
// the bucket's regions in order, each the next one not yet taken, so the busiest start first
// and no thread waits on a late one while others idle.
TaskResults iter_buckets(const RegionBuckets& buckets, uint32_t tick,
                         const MaterialViewMap& views, const UnsafeTiles& tiles,
                         const ActiveRegions& active);

// Keeps the cells each task ran in its region's chunk, for the next step's bucket order.
void record_cells_run(MaterialChunkMap& chunks, const RegionBuckets& buckets,
                      const std::vector<uint32_t>& cells_run);

// Merges a task's grid into the real regions of the chunks it covers; the second form visits
// only the records `marked` names (the grid's `marked_records`).
void apply_dirty_grid(MaterialChunkMap& chunks, const DirtyGrid& grid);
void apply_dirty_grid(MaterialChunkMap& chunks, const DirtyGrid& grid,
                      const DirtyGrid::MarkedRecords& marked);

// The whole step: the six phases in order, each timed.
void step_material_chunks(MaterialChunkMap& chunks, const StepCallbacks& table, uint32_t tick,
                          const UnsafeTiles& tiles, MaterialStepTimers& timers);

}  // namespace duskmire
