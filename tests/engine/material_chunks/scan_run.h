#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/fullness_cell.h"
#include "engine/material_chunks/region_scan.h"
#include "engine/material_chunks/sim_world.h"

namespace duskmire::testing_support {

// Scans of one region compared with the same scan through the task's operations alone.

// The task's access without its own-chunk access: the scan runs every cell's rule through the
// task's operations, one cell at a time, the way the rules are written.
class TaskCellsOnly {
public:
    explicit TaskCellsOnly(UnsafeMaterialChunk& task) : task_(task) {}

    const Cell* scan_cells(uint64_t x, uint64_t y) const { return task_.scan_cells(x, y); }

    OptionalMaterial get_material(int64_t x, int64_t y) const { return task_.get_material(x, y); }
    void set_material_here(uint64_t x, uint64_t y, Material material) {
        task_.set_material_here(x, y, material);
    }
    bool swap_here_with(uint64_t x, uint64_t y, int64_t tx, int64_t ty) {
        return task_.swap_here_with(x, y, tx, ty);
    }
    bool swap_cells(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        return task_.swap_cells(x1, y1, x2, y2);
    }
    Cell take_material_here(uint64_t x, uint64_t y) { return task_.take_material_here(x, y); }
    bool set_material_at(int64_t x, int64_t y, Material material) {
        return task_.set_material_at(x, y, material);
    }
    Cell take_material_at(int64_t x, int64_t y) { return task_.take_material_at(x, y); }
    WorldMaterialPosition chunk_origin() const { return task_.chunk_origin(); }
    bool is_occupied(int64_t x, int64_t y) const { return task_.is_occupied(x, y); }
    ChaCha12Rng& rng() { return task_.rng(); }
    uint8_t tile_kind_at(int64_t x, int64_t y) const { return task_.tile_kind_at(x, y); }
    void mask_tile_at(int64_t x, int64_t y) { task_.mask_tile_at(x, y); }
    void mark_dirty(uint64_t x, uint64_t y) { task_.mark_dirty(x, y); }
    void mark_updated_here(uint64_t x, uint64_t y) { task_.mark_updated_here(x, y); }
    void remove_tile_at(int64_t x, int64_t y) { task_.remove_tile_at(x, y); }

private:
    UnsafeMaterialChunk& task_;
};

// What a scan left: the cells around the region, the grid's records, the light cells, the
// next draw and the cells it ran.
struct ScanRun {
    std::vector<Cell> cells;
    std::vector<UpdateRegion> records;
    std::vector<FullnessCell> light_cells;
    uint64_t next_draw = 0;
    uint32_t cells_run = 0;
};

// Scans `region` with the bench's access, or with `TaskCellsOnly` over it, and keeps the cells
// run, the grid's records and the next draw in `run`.
inline void scan_region(RuleBench& bench, const UpdateRegion& region, uint32_t tick,
                        uint8_t parity, bool task_cells_only, ScanRun& run) {
    if (task_cells_only) {
        TaskCellsOnly access(bench.access());
        run.cells_run = update_region(access, tick, region, parity);
    } else {
        run.cells_run = update_region(bench.access(), tick, region, parity);
    }
    const auto records = bench.grid().records();
    run.records.assign(records.begin(), records.end());
    run.next_draw = bench.rng().next_u64();
}

// The scan left what the scan through the task's operations left.
inline void expect_same_scan(const ScanRun& scanned, const ScanRun& reference) {
    EXPECT_EQ(scanned.cells_run, reference.cells_run);
    EXPECT_EQ(scanned.cells, reference.cells);
    EXPECT_EQ(scanned.records, reference.records);
    EXPECT_EQ(scanned.light_cells, reference.light_cells);
    EXPECT_EQ(scanned.next_draw, reference.next_draw);
}

}  // namespace duskmire::testing_support
