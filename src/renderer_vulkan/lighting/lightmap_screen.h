// The lightmap: light and light-blocking class of every light cell of the view and of a
// 10-tile margin around it, recomputed from scratch every drawn frame. Owned by the lighting
// layer, which replaces it on every resize, moves its origin and calls `scan_pass` on the main
// thread. `scan_pass` runs its stages as blocking parallel loops on the pool, one task per row
// or column, each writing only its own line of `light` (and, in the source scan, of `cells`)
// through `UnsafeSlice`; nobody else touches the arrays until it returns. Needs no device, so
// its tests run without one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/fullness_map.h"
#include "engine/tile_chunk.h"
#include "engine/unsafe_slice.h"
#include "engine/wall_chunk.h"
#include "platform/perf_timer.h"
#include "renderer_vulkan/lighting/light_cell.h"

namespace duskmire {

// The tile chunk, wall chunk and fullness grid of one chunk position; any may be missing.
struct LightChunks {
    const TileChunk* tiles = nullptr;
    const WallChunk* walls = nullptr;
    const FullnessGrid* fullness = nullptr;
};

// Every chunk position that a lightmap touches, looked up once per scan: `columns` × `rows`
// positions from chunk (`first_x`, `first_y`), row-major, at least two by two. A lightmap of
// at most 128 tiles each way needs exactly those two by two; a wider or taller one (a window
// over 3360 pixels) gets as many as it spans, so that any window size is lit.
struct LightChunkBlock {
    int64_t first_x = 0;
    int64_t first_y = 0;
    uint64_t columns = 0;
    uint64_t rows = 0;
    std::vector<LightChunks> chunks;

    // The chunks of chunk position (x, y), which must lie inside the block.
    const LightChunks& at(int64_t chunk_x, int64_t chunk_y) const {
        return chunks[static_cast<uint64_t>(chunk_x - first_x) +
                      static_cast<uint64_t>(chunk_y - first_y) * columns];
    }
};

class LightmapScreen {
public:
    // Tiles of margin on every side of the view.
    static constexpr uint64_t MARGIN_TILES = 10;

    // A lightmap over a view of `view_width` × `view_height` tiles and its margin, at the light
    // multiplier of `quality` (the client's `scale_index`: 0, 1 or 2 for 1, 2 or 4 light cells
    // per tile edge), whose cell (0, 0) lies in world tile (`origin_x`, `origin_y`). All light
    // zero, all cells `Empty`.
    LightmapScreen(uint64_t view_width, uint64_t view_height, uint8_t quality, int64_t origin_x,
                   int64_t origin_y);

    // The world tile of cell (0, 0), moved by the lighting layer before each scan.
    void set_origin(int64_t origin_x, int64_t origin_y) {
        origin_x_ = origin_x;
        origin_y_ = origin_y;
    }

    // Recomputes every cell's light and class from the maps: stage "scan" (sources and
    // classes, one task per row), then stages "prop1" and "prop2" (each: every row swept both
    // ways, then every column swept both ways). Each stage is timed by its own timer. Blocks
    // until all its pool tasks are done. The maps are only read.
    void scan_pass(const TileMap& tiles, const WallMap& walls, const FullnessMap& fullness);

    // The light of cell (x, y); an index past the array is fatal.
    LightColor light_at(uint64_t x, uint64_t y) const;
    LightCell cell_at(uint64_t x, uint64_t y) const;

    uint64_t width() const { return width_; }    // cells: (view width + 20) × m
    uint64_t height() const { return height_; }  // cells: (view height + 20) × m
    uint8_t quality() const { return quality_; }
    uint64_t light_multiplier() const { return light_multiplier_; }
    int64_t origin_x() const { return origin_x_; }
    int64_t origin_y() const { return origin_y_; }
    // Row-major, index = row × width + column.
    const std::vector<LightColor>& light() const { return light_; }
    const std::vector<LightCell>& cells() const { return cells_; }

    const PerfTimer& scan_timer() const { return scan_timer_; }
    const PerfTimer& prop1_timer() const { return prop1_timer_; }
    const PerfTimer& prop2_timer() const { return prop2_timer_; }

private:
    void look_up_chunks(const TileMap& tiles, const WallMap& walls, const FullnessMap& fullness);
    // One stage of propagation: every row both ways, then every column both ways.
    void propagate(UnsafeSlice<LightColor> light) const;

    // Pool tasks: one per row or column.
    void compute_light_sources_row(uint64_t row, UnsafeSlice<LightColor> light,
                                   UnsafeSlice<LightCell> cells) const;
    void propagate_row(uint64_t row, UnsafeSlice<LightColor> light) const;
    void propagate_column(uint64_t column, UnsafeSlice<LightColor> light) const;

    std::vector<LightColor> light_;
    std::vector<LightCell> cells_;
    uint64_t width_;
    uint64_t height_;
    int64_t origin_x_;
    int64_t origin_y_;
    PerfTimer scan_timer_{"scan"};
    PerfTimer prop1_timer_{"prop1"};
    PerfTimer prop2_timer_{"prop2"};
    uint8_t quality_;
    uint64_t light_multiplier_;
    uint32_t multiplier_shift_;  // m = 1 << shift
    uint64_t capacity_;          // material cells per light cell
    LightFactors factors_;
    LightChunkBlock block_;  // this scan's chunks; storage reused from frame to frame
};

}  // namespace duskmire
