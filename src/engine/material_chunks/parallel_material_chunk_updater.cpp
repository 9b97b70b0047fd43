#include "engine/material_chunks/parallel_material_chunk_updater.h"

#include <string>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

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
        for (UpdateRegion& region : chunk.regions) {
            if (!region.active) continue;
            entry.regions.push_back(region);
            region.active = false;
        }
    }
    return gathered;
}

MaterialViewMap make_unsafe_chunks(MaterialChunkMap& chunks, const StepCallbacks& table) {
    MaterialViewMap views;
    views.table = &table;
    for (auto& [key, chunk] : chunks) views.views.insert(chunk.position(), MaterialChunkView(chunk));
    return views;
}

void reset_update_marks(const MaterialChunkView& view, const UpdateRegion& region) {
    const ScanRectangle rect = grow_rectangle(region);
    if (rect.min_y > rect.max_y || rect.min_x > rect.max_x) return;
    // One bounds check for the whole rectangle: its last cell is its largest index.
    view.cells.get(rect.max_y * MATERIAL_CHUNK_SIZE + rect.max_x);
    Cell* const cells = view.cells.data();
    for (uint64_t y = rect.min_y; y <= rect.max_y; ++y) {
        Cell* const row = cells + y * MATERIAL_CHUNK_SIZE;
        for (uint64_t x = rect.min_x; x <= rect.max_x; ++x) {
            const Cell cell = row[x];
            row[x] = cell_is_empty(cell) ? cell : cell_with_state(cell, UpdateState::NotUpdatedYet);
        }
    }
}

std::vector<RegionElement> produce_element_list(const std::vector<GatheredChunk>& gathered,
                                                const MaterialViewMap& views) {
    std::vector<RegionElement> elements;
    for (const GatheredChunk& chunk : gathered) {
        const MaterialChunkView* view = views.views.get(chunk.position);
        if (view == nullptr) fatal("no material chunk view for " + to_string(chunk.position));
        for (const UpdateRegion& region : chunk.regions) reset_update_marks(*view, region);
        for (const UpdateRegion& region : chunk.regions) {
            elements.push_back(RegionElement{view, region, chunk.parity});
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
    return buckets;
}

DirtyGrid update_region_task(const RegionElement& element, uint32_t tick,
                             const MaterialViewMap& views, const UnsafeTiles& tiles) {
    ChaCha12Rng rng(uint64_t{tick} * kSeedPerTick);
    const WorldMaterialPosition origin = region_world_origin(*element.view, element.region);
    DirtyGrid grid(origin.x - UPDATE_REGION_SIZE, origin.y - UPDATE_REGION_SIZE);
    UnsafeMaterialChunk access(*element.view, tiles, views, grid, rng);
    update_region(access, tick, element.region, element.parity);
    return grid;
}

DirtyGrids iter_buckets(const RegionBuckets& buckets, uint32_t tick, const MaterialViewMap& views,
                        const UnsafeTiles& tiles) {
    size_t total = 0;
    for (const auto& bucket : buckets) total += bucket.size();
    DirtyGrids grids(total);

    size_t offset = 0;
    for (const auto& bucket : buckets) {
        // One task per region: regions differ widely in cost, so no batching.
        tbb::parallel_for(
            tbb::blocked_range<size_t>(0, bucket.size(), 1),
            [&](const tbb::blocked_range<size_t>& range) {
                for (size_t i = range.begin(); i != range.end(); ++i) {
                    grids[offset + i].emplace(update_region_task(bucket[i], tick, views, tiles));
                }
            },
            tbb::simple_partitioner());
        offset += bucket.size();
    }
    return grids;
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
    const MaterialViewMap views = make_unsafe_chunks(chunks, table);
    timers.make_unsafe_chunks.end();

    timers.produce_element_list.begin();
    const std::vector<RegionElement> elements = produce_element_list(gathered, views);
    timers.produce_element_list.end();

    timers.produce_buckets.begin();
    const RegionBuckets buckets = produce_buckets(elements);
    timers.produce_buckets.end();

    timers.iter_buckets.begin();
    const DirtyGrids grids = iter_buckets(buckets, tick, views, tiles);
    timers.iter_buckets.end();

    timers.apply_to_real.begin();
    for (const std::optional<DirtyGrid>& grid : grids) apply_dirty_grid(chunks, *grid);
    timers.apply_to_real.end();
}

}  // namespace duskmire
