/*
 * Advances the materials by one tick, each phase working on what the one before it returned.
 * Active regions are copied out of their chunks, paired with views, split into four buckets and
 * simulated; what the tasks mark is then merged into the chunks' regions, where the next tick
 * gathers it. Elements and active regions hold pointers into the view map, so it has to outlive
 * the tasks. Task results are matched to regions by position alone, so the buckets must keep their
 * order from the simulation until the cell counts are recorded.
 */
#include "engine/material_chunks/parallel_material_chunk_updater.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <optional>
#include <string>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "engine/material_chunks/region_scan.h"
#include "engine/material_chunks/unsafe_material_chunk.h"
#include "platform/chacha.h"
#include "platform/fatal.h"

namespace duskmire {
namespace {

// Task seeds are the tick times this, so that every task of a tick draws the same numbers.
constexpr uint64_t kSeedPerTick = 10;

// The `%` operator takes the sign of the dividend, so a negative remainder is lifted by one
// divisor: -64 by 1024 gives 960. The divisor must be positive.
constexpr uint64_t non_negative_remainder(int64_t value, int64_t divisor) {
    const int64_t remainder = value % divisor;
    return static_cast<uint64_t>(remainder < 0 ? remainder + divisor : remainder);
}

}  // namespace

std::vector<GatheredChunk> gather_active(MaterialChunkMap& chunks) {
    std::vector<GatheredChunk> gathered;
    gathered.reserve(chunks.size());
    for (auto& [key, chunk] : chunks) {
        GatheredChunk& entry = gathered.emplace_back();
        entry.position = chunk.position();
        entry.parity = chunk.parity;
        // The flip happens in chunks without active regions too, so the scan direction alternates
        // with the tick, not with activity. The entry above keeps the old value, which this step
        // scans by.
        chunk.parity = chunk.parity == 0 ? 1 : 0;
        size_t maybe = 0;
        // The set bits are an upper bound on the active regions, enough to fill both vectors
        // without reallocation.
        for (const uint64_t bits : chunk.maybe_active) maybe += std::popcount(bits);
        entry.regions.reserve(maybe);
        entry.cells_run.reserve(maybe);
        for (size_t word = 0; word < chunk.maybe_active.size(); ++word) {
            // The exchange empties the stored word while its old bits are walked from the lowest
            // up. Bits 1 and 3 of word 1 give regions 65 and 67; `bits &= bits - 1` drops the bit
            // just handled.
            for (uint64_t bits = std::exchange(chunk.maybe_active[word], 0); bits != 0;
                 bits &= bits - 1) {
                const size_t i = word * 64 + static_cast<size_t>(std::countr_zero(bits));
                UpdateRegion& region = chunk.regions[i];
                // A set bit only hints at activity; the region's own flag decides.
                if (!region.active) continue;
                // Copied before the flag is cleared, so the element keeps the rectangle as it was.
                // Both vectors grow together: index i means the same region in each.
                entry.regions.push_back(region);
                entry.cells_run.push_back(chunk.cells_run[i]);
                region.active = false;
            }
        }
    }
    return gathered;
}

MaterialViewMap make_unsafe_chunks(MaterialChunkMap& chunks, const StepCallbacks& table,
                                   const UnsafeTiles& tiles) {
    MaterialViewMap views;
    // Only the address is kept, so the caller's table must live as long as the returned map.
    views.table = &table;
    views.views.reserve(chunks.size());
    const ResolvedStepCallbacks step(table, tiles);
    for (auto& [key, chunk] : chunks) {
        MaterialChunkView view(chunk);
        view.tile_chunk = tiles.get(chunk.position());
        view.fullness_grid = step.fullness_grid(chunk.chunk_x, chunk.chunk_y);
        views.views.insert(chunk.position(), view);
    }
    return views;
}

// The elements point at views inside `views`: the map must not be changed or destroyed while they
// are in use.
std::vector<RegionElement> produce_element_list(const std::vector<GatheredChunk>& gathered,
                                                const MaterialViewMap& views) {
    size_t total = 0;
    for (const GatheredChunk& chunk : gathered) total += chunk.regions.size();
    std::vector<RegionElement> elements;
    elements.reserve(total);
    for (const GatheredChunk& chunk : gathered) {
        const MaterialChunkView* view = views.views.get(chunk.position);
        // Cannot happen when both arguments come from the same chunk map, since every chunk there
        // gets a view, active or not.
        if (view == nullptr) fatal("no material chunk view for " + to_string(chunk.position));
        for (size_t i = 0; i < chunk.regions.size(); ++i) {
            elements.push_back(
                RegionElement{view, chunk.regions[i], chunk.parity, chunk.cells_run[i]});
        }
    }
    return elements;
}

WorldMaterialPosition region_world_origin(const MaterialChunkView& view,
                                          const UpdateRegion& region) {
    const ChunkMaterialPosition corner{region.col * UPDATE_REGION_SIZE,
                                       region.row * UPDATE_REGION_SIZE};
    return corner.to_world_material_position({view.origin_x, view.origin_y});
}

namespace {

// A region's place in the world in region units. Region origins are multiples of 64, so the
// shift is exact, and its lowest bit is the parity for negative positions too.
struct RegionPlace {
    int64_t x = 0;
    int64_t y = 0;
    // Place (-1, 2) gives 1 + 2 * 0, bucket 1. Two regions that touch, even at a corner, differ in
    // at least one parity and so never share a bucket.
    size_t bucket() const { return static_cast<size_t>((x & 1) + 2 * (y & 1)); }
};

RegionPlace region_place(const RegionElement& element) {
    const WorldMaterialPosition origin = region_world_origin(*element.view, element.region);
    return {origin.x >> 6, origin.y >> 6};
}

}  // namespace

size_t bucket_of(const RegionElement& element) {
    return region_place(element).bucket();
}

// Two passes over the elements: the first counts, so that each bucket is allocated once, the
// second fills in element order.
RegionBuckets produce_buckets(const std::vector<RegionElement>& elements) {
    std::array<size_t, BUCKET_COUNT> sizes{};
    for (const RegionElement& element : elements) ++sizes[bucket_of(element)];
    RegionBuckets buckets;
    for (size_t i = 0; i < BUCKET_COUNT; ++i) buckets[i].reserve(sizes[i]);
    for (const RegionElement& element : elements) buckets[bucket_of(element)].push_back(element);
    // A bucket lasts as long as its busiest region: starting with the busiest lets the others
    // fill the threads around it. Ties keep their order. A bucket of a few dozen regions is
    // sorted in place by insertion, which allocates nothing (and its order changes little from
    // one tick to the next); a larger one by the library's stable sort.
    const auto busier = [](const RegionElement& a, const RegionElement& b) {
        // Strictly greater, so equal counts never swap; both sorts need this to keep ties in
        // order.
        return a.cells_run > b.cells_run;
    };
    constexpr size_t kInsertionSortMost = 64;
    for (auto& bucket : buckets) {
        if (bucket.size() > kInsertionSortMost) {
            std::stable_sort(bucket.begin(), bucket.end(), busier);
            continue;
        }
        // Counts 5, 9, 7 become 9, 5, 7 and then 9, 7, 5: an element moves left past less busy
        // ones and stops at the first that is at least as busy.
        for (size_t i = 1; i < bucket.size(); ++i) {
            if (!busier(bucket[i], bucket[i - 1])) continue;
            // A copy, because the shifting below overwrites this slot first.
            const RegionElement element = bucket[i];
            size_t j = i;
            for (; j > 0 && busier(element, bucket[j - 1]); --j) bucket[j] = bucket[j - 1];
            bucket[j] = element;
        }
    }
    return buckets;
}

// The rectangle is grown by the same function `update_region` uses, so the mark reset and the scan
// agree on the cells a region covers.
ActiveRegion active_region_of(const RegionElement& element) {
    const RegionPlace place = region_place(element);
    return ActiveRegion{place.x, place.y, place.bucket(), element.view,
                        grow_rectangle(element.region)};
}

// Regions of all four buckets go into one index, because ownership of a mark is settled among
// everything that runs this tick, not within one bucket.
ActiveRegions index_active_regions(const RegionBuckets& buckets) {
    std::vector<ActiveRegion> regions;
    regions.reserve(buckets[0].size() + buckets[1].size() + buckets[2].size() + buckets[3].size());
    for (const auto& bucket : buckets) {
        for (const RegionElement& element : bucket) regions.push_back(active_region_of(element));
    }
    return ActiveRegions(std::move(regions));
}

DirtyGrid update_region_task(const RegionElement& element, uint32_t tick,
                             const MaterialViewMap& views, const UnsafeTiles& tiles,
                             const ActiveRegions& active, ChaChaStreamCache& random_blocks,
                             uint32_t& cells_run) {
    // Has to come before the scan, which passes over cells still marked as updated.
    reset_owned_marks(active, active_region_of(element));
    // The product is 64 bits wide, so even the largest tick, 4294967295, gives its seed
    // 42949672950 without wrapping.
    ChaCha12Rng rng(uint64_t{tick} * kSeedPerTick, random_blocks);
    const WorldMaterialPosition origin = region_world_origin(*element.view, element.region);
    // The grid starts one region to the left and above, so that changes reaching into those
    // neighbours have a record: a region at (0, 128) gets the origin (-64, 64).
    DirtyGrid grid(origin.x - UPDATE_REGION_SIZE, origin.y - UPDATE_REGION_SIZE);
    UnsafeMaterialChunk access(*element.view, tiles, views, grid, rng);
    cells_run = update_region(access, tick, element.region, element.parity);
    return grid;
}

TaskResults iter_buckets(const RegionBuckets& buckets, uint32_t tick,
                         const MaterialViewMap& views, const UnsafeTiles& tiles,
                         const ActiveRegions& active) {
    size_t total = 0;
    for (const auto& bucket : buckets) total += bucket.size();
    // Sized in full before any task starts: each task writes only its own slot and no vector moves
    // under a running thread.
    TaskResults results{DirtyGrids(total), std::vector<DirtyGrid::MarkedRecords>(total),
                        std::vector<uint32_t>(total)};

    // Every task of the tick draws the same numbers: each thread makes them once.
    tbb::enumerable_thread_specific<ChaChaStreamCache> random_blocks;
    // Slot of the current bucket's first region. With bucket sizes 3, 2, 0 and 1, bucket 1 fills
    // slots 3 and 4, and bucket 3 fills slot 5.
    size_t offset = 0;
    for (const auto& bucket : buckets) {
        const auto run = [&](size_t i) {
            const DirtyGrid& grid = results.grids[offset + i].emplace(
                update_region_task(bucket[i], tick, views, tiles, active, random_blocks.local(),
                                   results.cells_run[offset + i]));
            results.marked[offset + i] = grid.marked_records();
        };
        // One pool task per thread, each taking the next region not yet taken until none is
        // left: a region costs thousands of cells, a hand-off one atomic increment.
        const size_t threads = std::min(
            bucket.size(), static_cast<size_t>(tbb::this_task_arena::max_concurrency()));
        // An empty bucket gives zero threads and falls through the loop; a single region runs on
        // the calling thread without the pool.
        if (threads <= 1) {
            for (size_t i = 0; i < bucket.size(); ++i) run(i);
        } else {
            std::atomic<size_t> next{0};
            // Returns only when every body has finished. That wait is what separates the buckets,
            // so neighbouring regions never run at once, and it keeps `next` alive for the threads
            // using it.
            tbb::parallel_for(
                size_t{0}, threads,
                [&](size_t) {
                    // The post-increment hands out each index exactly once. Every body ends by
                    // drawing one index past the end, which is harmless as it is only compared.
                    for (size_t i = next++; i < bucket.size(); i = next++) run(i);
                },
                tbb::simple_partitioner());
        }
        offset += bucket.size();
    }
    return results;
}

// Walks the buckets in the order `iter_buckets` numbered its slots, so it must be given the same
// buckets, unsorted since.
void record_cells_run(MaterialChunkMap& chunks, const RegionBuckets& buckets,
                      const std::vector<uint32_t>& cells_run) {
    size_t i = 0;
    for (const auto& bucket : buckets) {
        for (const RegionElement& element : bucket) {
            MaterialChunk* chunk = chunks.get({element.view->chunk_x, element.view->chunk_y});
            if (chunk != nullptr) {
                // Only regions that ran are overwritten; a resting region keeps its last count as
                // the estimate for when it wakes.
                chunk->cells_run[element.region.row * REGIONS_PER_ROW + element.region.col] =
                    cells_run[i];
            }
            // Counts skipped elements as well, or every later count would land on the wrong
            // region.
            ++i;
        }
    }
}

void apply_dirty_grid(MaterialChunkMap& chunks, const DirtyGrid& grid) {
    apply_dirty_grid(chunks, grid, grid.marked_records());
}

void apply_dirty_grid(MaterialChunkMap& chunks, const DirtyGrid& grid,
                      const DirtyGrid::MarkedRecords& marked) {
    // The block spans at most two chunks each way: the chunk of the last record looked up
    // serves the records after it that lie in the same chunk.
    MaterialChunk* chunk = nullptr;
    // Starts empty, which equals no key, so the first marked record always does a lookup.
    std::optional<uint64_t> chunk_key;
    // Unmarked records are passed over without a chunk lookup; nothing else differs.
    for (size_t word = 0; word < marked.size(); ++word) {
        for (uint64_t bits = marked[word]; bits != 0; bits &= bits - 1) {
            const auto i = static_cast<int64_t>(word * 64) + std::countr_zero(bits);
            const int64_t col = i % DirtyGrid::kSide;
            const int64_t row = i / DirtyGrid::kSide;
            const int64_t x = grid.origin_x + UPDATE_REGION_SIZE * col;
            const int64_t y = grid.origin_y + UPDATE_REGION_SIZE * row;
            const uint64_t key = material_chunk_key(x, y);
            if (key != chunk_key) {
                // A null result is remembered like a found chunk, so a missing chunk is looked up
                // once for a run of records.
                chunk = chunks.get_key(key);
                chunk_key = key;
            }
            // Marks that fall where no chunk exists are dropped.
            if (chunk == nullptr) continue;
            if (chunk->regions_per_row == 0) {
                fatal("attempt to calculate the remainder with a divisor of zero");
            }
            // Row times row length plus column, both taken within the chunk. At 16 regions per
            // row, x = -64 and y = 128 give column 960 / 64 = 15 and row 2, so index 47.
            const uint64_t index =
                chunk->regions_per_row *
                    (non_negative_remainder(y, MATERIAL_CHUNK_SIZE) / UPDATE_REGION_SIZE) +
                (non_negative_remainder(x, MATERIAL_CHUNK_SIZE) / UPDATE_REGION_SIZE) %
                    chunk->regions_per_row;
            if (index >= chunk->regions.size()) {
                fatal("index out of bounds: the len is " + std::to_string(chunk->regions.size()) +
                      " but the index is " + std::to_string(index));
            }
            chunk->merge_region(index, grid.record(col, row));
        }
    }
}

// The phase order is fixed: gathering clears the activity of this tick before the merge writes
// that of the next, so a region nobody marked comes to rest.
void step_material_chunks(MaterialChunkMap& chunks, const StepCallbacks& table, uint32_t tick,
                          const UnsafeTiles& tiles, MaterialStepTimers& timers) {
    timers.gather_active.begin();
    const std::vector<GatheredChunk> gathered = gather_active(chunks);
    timers.gather_active.end();

    timers.make_unsafe_chunks.begin();
    const MaterialViewMap views = make_unsafe_chunks(chunks, table, tiles);
    timers.make_unsafe_chunks.end();

    timers.produce_element_list.begin();
    const std::vector<RegionElement> elements = produce_element_list(gathered, views);
    timers.produce_element_list.end();

    timers.produce_buckets.begin();
    const RegionBuckets buckets = produce_buckets(elements);
    // Built once the buckets are final and only read by the tasks, which all share it.
    const ActiveRegions active = index_active_regions(buckets);
    timers.produce_buckets.end();

    timers.iter_buckets.begin();
    const TaskResults results = iter_buckets(buckets, tick, views, tiles, active);
    timers.iter_buckets.end();

    timers.apply_to_real.begin();
    // Runs on the calling thread after all tasks have ended. Several grids may hold records for
    // the same region, and merging them one by one needs no locks. Every slot is filled by now, so
    // the optional can be dereferenced.
    for (size_t i = 0; i < results.grids.size(); ++i) {
        apply_dirty_grid(chunks, *results.grids[i], results.marked[i]);
    }
    record_cells_run(chunks, buckets, results.cells_run);
    timers.apply_to_real.end();
}

}  // namespace duskmire
