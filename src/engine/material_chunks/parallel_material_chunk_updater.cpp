#include "engine/material_chunks/parallel_material_chunk_updater.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cstring>
#include <string>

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
        chunk.parity = chunk.parity == 0 ? 1 : 0;
        for (size_t i = 0; i < chunk.regions.size(); ++i) {
            UpdateRegion& region = chunk.regions[i];
            if (!region.active) continue;
            entry.regions.push_back(region);
            entry.cells_run.push_back(chunk.cells_run[i]);
            region.active = false;
        }
    }
    return gathered;
}

MaterialViewMap make_unsafe_chunks(MaterialChunkMap& chunks, const StepCallbacks& table,
                                   const UnsafeTiles& tiles) {
    MaterialViewMap views;
    views.table = &table;
    const ResolvedStepCallbacks step(table, tiles);
    for (auto& [key, chunk] : chunks) {
        MaterialChunkView view(chunk);
        view.tile_chunk = tiles.get(chunk.position());
        view.fullness_grid = step.fullness_grid(chunk.chunk_x, chunk.chunk_y);
        views.views.insert(chunk.position(), view);
    }
    return views;
}

namespace {

// A filled cell keeps bytes 0 to 2 and gets state NotUpdatedYet (0); an empty one is kept.
constexpr Cell reset_mark(Cell cell) {
    const Cell keep = cell_state_byte(cell) == EMPTY_STATE_BYTE ? 0xFFFFFFFFu : 0x00FFFFFFu;
    return cell & keep;
}

// Resets a run of cells, four at a time where the compiler offers vector types: the select is
// branch-free, so mixed rows of water and air cost no mispredictions.
void reset_marks_in_row(Cell* cells, size_t count) {
    size_t i = 0;
#if defined(__GNUC__)
    using Lanes = uint32_t __attribute__((vector_size(16)));
    const Lanes empty_state = {EMPTY_CELL, EMPTY_CELL, EMPTY_CELL, EMPTY_CELL};
    const Lanes state_byte = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    const Lanes payload = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    for (; i + 4 <= count; i += 4) {
        Lanes lanes;
        std::memcpy(&lanes, cells + i, sizeof(lanes));
        const Lanes is_empty = (lanes & state_byte) == empty_state;  // all ones where empty
        lanes &= (payload | is_empty);
        std::memcpy(cells + i, &lanes, sizeof(lanes));
    }
#endif
    for (; i < count; ++i) cells[i] = reset_mark(cells[i]);
}

}  // namespace

void reset_update_marks(const MaterialChunkView& view, const UpdateRegion& region,
                        uint64_t first_row, uint64_t end_row) {
    const ScanRectangle rect = grow_rectangle(region);
    const uint64_t min_y = std::max(rect.min_y, first_row);
    const uint64_t max_y = std::min(rect.max_y + 1, end_row);  // one past the last row
    if (min_y >= max_y || rect.min_x > rect.max_x) return;
    // One bounds check for the whole rectangle: its last cell is its largest index.
    view.cells.get((max_y - 1) * MATERIAL_CHUNK_SIZE + rect.max_x);
    Cell* const cells = view.cells.data();
    const size_t width = rect.max_x - rect.min_x + 1;
    for (uint64_t y = min_y; y < max_y; ++y) {
        reset_marks_in_row(cells + y * MATERIAL_CHUNK_SIZE + rect.min_x, width);
    }
}

void reset_update_marks(const MaterialChunkView& view, const UpdateRegion& region) {
    reset_update_marks(view, region, 0, MATERIAL_CHUNK_SIZE);
}

namespace {

// Resets the marks of every gathered region. The grown rectangles of neighbouring regions
// overlap, so the work is split by chunk and band of 64 rows instead of by region: bands are
// disjoint, and each band applies every rectangle of its chunk that reaches into it. The
// result is the same as resetting region after region.
void reset_gathered_marks(const std::vector<GatheredChunk>& gathered,
                          const std::vector<const MaterialChunkView*>& views) {
    struct Band {
        size_t chunk = 0;
        uint64_t first_row = 0;
    };
    std::vector<Band> bands;
    size_t cells = 0;
    for (size_t i = 0; i < gathered.size(); ++i) {
        std::array<bool, REGIONS_PER_ROW> touched{};
        for (const UpdateRegion& region : gathered[i].regions) {
            const ScanRectangle rect = grow_rectangle(region);
            if (rect.min_y > rect.max_y) continue;
            for (uint64_t band = rect.min_y / UPDATE_REGION_SIZE;
                 band <= rect.max_y / UPDATE_REGION_SIZE && band < REGIONS_PER_ROW; ++band) {
                touched[band] = true;
            }
            cells += (rect.max_x - rect.min_x + 1) * (rect.max_y - rect.min_y + 1);
        }
        for (uint64_t band = 0; band < REGIONS_PER_ROW; ++band) {
            if (touched[band]) bands.push_back({i, band * UPDATE_REGION_SIZE});
        }
    }
    const auto reset_band = [&](const Band& band) {
        for (const UpdateRegion& region : gathered[band.chunk].regions) {
            reset_update_marks(*views[band.chunk], region, band.first_row,
                               band.first_row + UPDATE_REGION_SIZE);
        }
    };
    // Small resets are not worth waking the pool for.
    constexpr size_t kParallelCells = 32 * 1024;
    if (cells < kParallelCells) {
        for (const Band& band : bands) reset_band(band);
        return;
    }
    tbb::parallel_for(size_t{0}, bands.size(), [&](size_t i) { reset_band(bands[i]); });
}

}  // namespace

std::vector<RegionElement> produce_element_list(const std::vector<GatheredChunk>& gathered,
                                                const MaterialViewMap& views) {
    std::vector<const MaterialChunkView*> chunk_views;
    chunk_views.reserve(gathered.size());
    std::vector<RegionElement> elements;
    for (const GatheredChunk& chunk : gathered) {
        const MaterialChunkView* view = views.views.get(chunk.position);
        if (view == nullptr) fatal("no material chunk view for " + to_string(chunk.position));
        chunk_views.push_back(view);
        for (size_t i = 0; i < chunk.regions.size(); ++i) {
            elements.push_back(
                RegionElement{view, chunk.regions[i], chunk.parity, chunk.cells_run[i]});
        }
    }
    reset_gathered_marks(gathered, chunk_views);
    return elements;
}

WorldMaterialPosition region_world_origin(const MaterialChunkView& view,
                                          const UpdateRegion& region) {
    const ChunkMaterialPosition corner{region.col * UPDATE_REGION_SIZE,
                                       region.row * UPDATE_REGION_SIZE};
    return corner.to_world_material_position({view.origin_x, view.origin_y});
}

size_t bucket_of(const RegionElement& element) {
    const WorldMaterialPosition origin = region_world_origin(*element.view, element.region);
    // Region origins are multiples of 64, so the shift is exact; its lowest bit is the parity
    // for negative positions too.
    const size_t bx = static_cast<size_t>((origin.x >> 6) & 1);
    const size_t by = static_cast<size_t>((origin.y >> 6) & 1);
    return bx + 2 * by;
}

RegionBuckets produce_buckets(const std::vector<RegionElement>& elements) {
    RegionBuckets buckets;
    for (const RegionElement& element : elements) buckets[bucket_of(element)].push_back(element);
    // A bucket lasts as long as its busiest region: starting with the busiest lets the others
    // fill the threads around it.
    for (auto& bucket : buckets) {
        std::stable_sort(bucket.begin(), bucket.end(),
                         [](const RegionElement& a, const RegionElement& b) {
                             return a.cells_run > b.cells_run;
                         });
    }
    return buckets;
}

DirtyGrid update_region_task(const RegionElement& element, uint32_t tick,
                             const MaterialViewMap& views, const UnsafeTiles& tiles,
                             ChaChaStreamCache& random_blocks, uint32_t& cells_run) {
    ChaCha12Rng rng(uint64_t{tick} * kSeedPerTick, random_blocks);
    const WorldMaterialPosition origin = region_world_origin(*element.view, element.region);
    DirtyGrid grid(origin.x - UPDATE_REGION_SIZE, origin.y - UPDATE_REGION_SIZE);
    UnsafeMaterialChunk access(*element.view, tiles, views, grid, rng);
    cells_run = update_region(access, tick, element.region, element.parity);
    return grid;
}

TaskResults iter_buckets(const RegionBuckets& buckets, uint32_t tick, const MaterialViewMap& views,
                         const UnsafeTiles& tiles) {
    size_t total = 0;
    for (const auto& bucket : buckets) total += bucket.size();
    TaskResults results{DirtyGrids(total), std::vector<uint32_t>(total)};

    // Every task of the tick draws the same numbers: each thread makes them once.
    tbb::enumerable_thread_specific<ChaChaStreamCache> random_blocks;
    size_t offset = 0;
    for (const auto& bucket : buckets) {
        const auto run = [&](size_t i) {
            results.grids[offset + i].emplace(update_region_task(bucket[i], tick, views, tiles,
                                                                 random_blocks.local(),
                                                                 results.cells_run[offset + i]));
        };
        // One pool task per thread, each taking the next region not yet taken until none is
        // left: a region costs thousands of cells, a hand-off one atomic increment.
        const size_t threads = std::min(
            bucket.size(), static_cast<size_t>(tbb::this_task_arena::max_concurrency()));
        if (threads <= 1) {
            for (size_t i = 0; i < bucket.size(); ++i) run(i);
        } else {
            std::atomic<size_t> next{0};
            tbb::parallel_for(
                size_t{0}, threads,
                [&](size_t) {
                    for (size_t i = next++; i < bucket.size(); i = next++) run(i);
                },
                tbb::simple_partitioner());
        }
        offset += bucket.size();
    }
    return results;
}

void record_cells_run(MaterialChunkMap& chunks, const RegionBuckets& buckets,
                      const std::vector<uint32_t>& cells_run) {
    size_t i = 0;
    for (const auto& bucket : buckets) {
        for (const RegionElement& element : bucket) {
            MaterialChunk* chunk = chunks.get({element.view->chunk_x, element.view->chunk_y});
            if (chunk != nullptr) {
                chunk->cells_run[element.region.row * REGIONS_PER_ROW + element.region.col] =
                    cells_run[i];
            }
            ++i;
        }
    }
}

void apply_dirty_grid(MaterialChunkMap& chunks, const DirtyGrid& grid) {
    for (int64_t row = 0; row < DirtyGrid::kSide; ++row) {
        for (int64_t col = 0; col < DirtyGrid::kSide; ++col) {
            const UpdateRegion& record = grid.record(col, row);
            // Skipping inactive records first saves their chunk lookups; nothing else differs.
            if (!record.active) continue;
            const int64_t x = grid.origin_x + UPDATE_REGION_SIZE * col;
            const int64_t y = grid.origin_y + UPDATE_REGION_SIZE * row;
            MaterialChunk* chunk = chunks.get_at(x, y);
            if (chunk == nullptr) continue;
            if (chunk->regions_per_row == 0) {
                fatal("attempt to calculate the remainder with a divisor of zero");
            }
            const uint64_t index =
                chunk->regions_per_row *
                    (non_negative_remainder(y, MATERIAL_CHUNK_SIZE) / UPDATE_REGION_SIZE) +
                (non_negative_remainder(x, MATERIAL_CHUNK_SIZE) / UPDATE_REGION_SIZE) %
                    chunk->regions_per_row;
            if (index >= chunk->regions.size()) {
                fatal("index out of bounds: the len is " + std::to_string(chunk->regions.size()) +
                      " but the index is " + std::to_string(index));
            }
            chunk->regions[index].merge(record);
        }
    }
}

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
    timers.produce_buckets.end();

    timers.iter_buckets.begin();
    const TaskResults results = iter_buckets(buckets, tick, views, tiles);
    timers.iter_buckets.end();

    timers.apply_to_real.begin();
    for (const std::optional<DirtyGrid>& grid : results.grids) apply_dirty_grid(chunks, *grid);
    record_cells_run(chunks, buckets, results.cells_run);
    timers.apply_to_real.end();
}

}  // namespace duskmire
