#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/material.h"
#include "engine/material_chunks/update_region.h"
#include "engine/material_record.h"
#include "engine/positions.h"
#include "engine/units.h"

namespace duskmire {

struct WorldCallbacks;

// Stops the program: a chunk-local position whose cell index lies past the chunk's cells.
[[noreturn]] void cell_out_of_bounds(ChunkMaterialPosition position);

inline constexpr size_t CELLS_PER_CHUNK = MATERIAL_CHUNK_SIZE * MATERIAL_CHUNK_SIZE;
inline constexpr uint64_t REGIONS_PER_ROW = MATERIAL_CHUNK_SIZE / UPDATE_REGION_SIZE;
inline constexpr size_t REGIONS_PER_CHUNK = REGIONS_PER_ROW * REGIONS_PER_ROW;
static_assert(REGIONS_PER_CHUNK % 64 == 0, "the active-region mask has whole words");

// The 1024 by 1024 cells of one chunk and the 16 by 16 update regions that tell the step
// where something may move. The step and the layers read the fields directly.
struct MaterialChunk {
    std::vector<Cell> cells;            // index x + y * 1024
    // Region (col, row) at row * 16 + col. Activate a region only through `widen_region` or
    // `merge_region`, which keep `maybe_active`.
    std::vector<UpdateRegion> regions;
    uint64_t regions_per_row = REGIONS_PER_ROW;
    int64_t origin_x = 0;  // world cell of local (0, 0)
    int64_t origin_y = 0;
    int32_t chunk_x = 0;
    int32_t chunk_y = 0;
    uint8_t parity = 0;  // scan direction, flipped by every step
    // How many cells each region's task ran the last time the region was simulated (index as
    // `regions`): the step starts each bucket with its busiest regions. Written by the step on
    // its calling thread.
    std::array<uint32_t, REGIONS_PER_CHUNK> cells_run{};
    // The regions that may be active, bit i % 64 of word i / 64 for `regions[i]`: set wherever
    // a region is activated (`widen_region`, `merge_region`), cleared by the step when it takes
    // the active regions, so that it visits only these. A region whose flag is cleared directly
    // may keep its bit; its flag decides.
    std::array<uint64_t, REGIONS_PER_CHUNK / 64> maybe_active{};

    // All cells empty, all regions inactive.
    MaterialChunk(int32_t chunk_x, int32_t chunk_y);

    ChunkPosition position() const { return {chunk_x, chunk_y}; }
    WorldMaterialPosition origin() const { return {origin_x, origin_y}; }

    // The stored cell; an index past the cells is fatal.
    Cell cell(ChunkMaterialPosition position) const { return cells[checked_index(position)]; }

    // Writes `material` (not yet updated) into the cell and reports it through `callbacks`,
    // then activates the cell's region. With `require_free` an occupied cell, or one that
    // `is_tile_free` refuses, is left as it is and nothing is reported.
    void set_material(const WorldCallbacks& callbacks, Material material,
                      ChunkMaterialPosition position, bool require_free);

    // Empties the cell (only its state byte changes), activates its region, reports the
    // change and returns the previous content.
    std::optional<MaterialRecord> take_material(const WorldCallbacks& callbacks,
                                                ChunkMaterialPosition position);

    // Widens the region holding the chunk-local cell (x, y) to include it.
    void widen_region(uint64_t x, uint64_t y);

    // Merges an active record into `regions[index]` (see `UpdateRegion::merge`).
    void merge_region(size_t index, const UpdateRegion& record) {
        regions[index].merge(record);
        note_active(index);
    }

    UpdateRegion& region(uint64_t col, uint64_t row) {
        return regions[row * regions_per_row + col];
    }
    const UpdateRegion& region(uint64_t col, uint64_t row) const {
        return regions[row * regions_per_row + col];
    }

private:
    size_t checked_index(ChunkMaterialPosition position) const;
    void note_active(size_t index) { maybe_active[index / 64] |= uint64_t{1} << (index % 64); }
};

}  // namespace duskmire
