#include "renderer_vulkan/lighting/lightmap_screen.h"

#include <algorithm>
#include <bit>
#include <string>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "engine/light_position.h"
#include "engine/units.h"
#include "platform/fatal.h"
#include "renderer_vulkan/lighting/propagate_line.h"

namespace duskmire {

namespace {

constexpr uint64_t kChunkTiles = static_cast<uint64_t>(TILE_CHUNK_SIZE);

// The chunks spanned by `count` positions from `first` (at least one), in chunks of 128.
uint64_t chunks_spanned(int64_t first, uint64_t count) {
    const int64_t last = first + static_cast<int64_t>(std::max<uint64_t>(count, 1)) - 1;
    return static_cast<uint64_t>((last >> 7) - (first >> 7) + 1);
}

// What a tile gives every light cell over it: whether the sky could reach them (no block
// unless masked, no wall), and the block's kind.
struct TileLight {
    bool open;
    TileKind kind;
};

inline TileLight tile_light(const Tile& tile, const Wall& wall) {
    return {(tile.kind() == TileKind::Empty || tile.masked.is_masked()) && wall.wall_id == NO_WALL,
            tile.kind()};
}

// The source light and class of a light cell over `tile` whose fullness cell is `fullness`.
// The sky lights a cell only through a clear line of its own: an open tile, at most half full.
// Burning material adds its light to any cell, with 8-bit saturation.
inline void light_source(TileLight tile, const FullnessCell& fullness, uint64_t capacity,
                         LightColor& light, LightCell& cell) {
    const bool over_half = fullness.count > capacity / 2;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    cell = LightCell::empty();
    if (tile.open && !over_half) {
        red = green = blue = 255;
    } else if (tile.kind == TileKind::Empty) {
        if (over_half) cell = LightCell::partial(fullness.count, capacity);
    } else if (tile.kind == TileKind::Torch) {
        red = TORCH_LIGHT[0];  // a torch never blocks light
        green = TORCH_LIGHT[1];
        blue = TORCH_LIGHT[2];
    } else {
        cell = LightCell::solid();
    }
    const std::array<int32_t, 3>& fire = fullness.light;
    if ((fire[0] | fire[1] | fire[2]) != 0) [[unlikely]] {
        red = std::min(red + std::clamp(fire[0], 0, 255), 255);
        green = std::min(green + std::clamp(fire[1], 0, 255), 255);
        blue = std::min(blue + std::clamp(fire[2], 0, 255), 255);
    }
    light = {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

// `count` elements of `slice` from `first`, checked once for the whole run.
template <class T>
T* checked_run(UnsafeSlice<T> slice, size_t first, size_t count) {
    if (count > 0) slice.get(first + count - 1);
    return slice.data() + first;
}

}  // namespace

LightmapScreen::LightmapScreen(uint64_t view_width, uint64_t view_height, uint8_t quality,
                               int64_t origin_x, int64_t origin_y)
    : width_((view_width + 2 * MARGIN_TILES) * light_multiplier_of(quality)),
      height_((view_height + 2 * MARGIN_TILES) * light_multiplier_of(quality)),
      origin_x_(origin_x),
      origin_y_(origin_y),
      quality_(quality),
      light_multiplier_(light_multiplier_of(quality)),
      multiplier_shift_(static_cast<uint32_t>(std::countr_zero(light_multiplier_))),
      capacity_(light_cell_capacity(light_multiplier_)),
      factors_(light_multiplier_) {
    light_.assign(width_ * height_, LightColor{0, 0, 0});
    cells_.assign(width_ * height_, LightCell::empty());
    // The most chunks a lightmap of this size can span, so that no scan allocates.
    block_.chunks.reserve((width_ / light_multiplier_ / kChunkTiles + 2) *
                          (height_ / light_multiplier_ / kChunkTiles + 2));
}

LightColor LightmapScreen::light_at(uint64_t x, uint64_t y) const {
    const uint64_t index = y * width_ + x;
    if (index >= light_.size()) [[unlikely]] {
        unsafe_slice_out_of_bounds(light_.size(), index);
    }
    return light_[index];
}

LightCell LightmapScreen::cell_at(uint64_t x, uint64_t y) const {
    const uint64_t index = y * width_ + x;
    if (index >= cells_.size()) [[unlikely]] {
        unsafe_slice_out_of_bounds(cells_.size(), index);
    }
    return cells_[index];
}

void LightmapScreen::look_up_chunks(const TileMap& tiles, const WallMap& walls,
                                    const FullnessMap& fullness) {
    LightChunkBlock& block = block_;
    block.first_x = origin_x_ >> 7;
    block.first_y = origin_y_ >> 7;
    block.columns = std::max<uint64_t>(chunks_spanned(origin_x_, width_ >> multiplier_shift_), 2);
    block.rows = std::max<uint64_t>(chunks_spanned(origin_y_, height_ >> multiplier_shift_), 2);
    block.chunks.assign(block.columns * block.rows, LightChunks{});
    for (uint64_t row = 0; row < block.rows; ++row) {
        for (uint64_t column = 0; column < block.columns; ++column) {
            const ChunkPosition position{static_cast<int32_t>(block.first_x + column),
                                         static_cast<int32_t>(block.first_y + row)};
            block.chunks[column + row * block.columns] = {tiles.get(position), walls.get(position),
                                                          fullness.get(position)};
        }
    }
}

void LightmapScreen::scan_pass(const TileMap& tiles, const WallMap& walls,
                               const FullnessMap& fullness) {
    scan_timer_.begin();
    look_up_chunks(tiles, walls, fullness);
    const UnsafeSlice<LightColor> light(light_);
    const UnsafeSlice<LightCell> cells(cells_);
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, height_),
                      [&](const tbb::blocked_range<uint64_t>& rows) {
                          for (uint64_t row = rows.begin(); row != rows.end(); ++row) {
                              compute_light_sources_row(row, light, cells);
                          }
                      });
    scan_timer_.end();

    prop1_timer_.begin();
    propagate(light);
    prop1_timer_.end();

    // A second stage carries the light around one corner more.
    prop2_timer_.begin();
    propagate(light);
    prop2_timer_.end();
}

void LightmapScreen::propagate(UnsafeSlice<LightColor> light) const {
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, height_),
                      [&](const tbb::blocked_range<uint64_t>& rows) {
                          for (uint64_t row = rows.begin(); row != rows.end(); ++row) {
                              propagate_row(row, light);
                          }
                      });
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, width_),
                      [&](const tbb::blocked_range<uint64_t>& columns) {
                          for (uint64_t column = columns.begin(); column != columns.end();
                               ++column) {
                              propagate_column(column, light);
                          }
                      });
}

void LightmapScreen::compute_light_sources_row(uint64_t row, UnsafeSlice<LightColor> light,
                                               UnsafeSlice<LightCell> cells) const {
    const uint32_t shift = multiplier_shift_;
    const uint64_t sub_mask = light_multiplier_ - 1;
    const int64_t tile_y = origin_y_ + static_cast<int64_t>(row >> shift);
    const int64_t chunk_y = tile_y >> 7;
    const uint64_t local_y = static_cast<uint64_t>(tile_y - chunk_y * TILE_CHUNK_SIZE);
    // The light-cell row of the chunk's grid.
    const uint64_t fullness_y = (local_y << shift) + (row & sub_mask);

    LightColor* const row_light = checked_run(light, row * width_, width_);
    LightCell* const row_cells = checked_run(cells, row * width_, width_);
    uint64_t i = 0;
    while (i < width_) {
        const int64_t tile_x = origin_x_ + static_cast<int64_t>(i >> shift);
        const int64_t chunk_x = tile_x >> 7;
        const int64_t chunk_tile_x = chunk_x * TILE_CHUNK_SIZE;
        // The cells up to the chunk's right border share its chunks.
        const uint64_t end = std::min<uint64_t>(
            width_, static_cast<uint64_t>(chunk_tile_x + TILE_CHUNK_SIZE - origin_x_) << shift);
        const LightChunks& chunks = block_.at(chunk_x, chunk_y);
        if (chunks.tiles == nullptr || chunks.walls == nullptr || chunks.fullness == nullptr) {
            // Beyond the generated world: dark, and open to the light that spreads into it.
            std::fill(row_light + i, row_light + end, LightColor{0, 0, 0});
            std::fill(row_cells + i, row_cells + end, LightCell::empty());
            i = end;
            continue;
        }

        const std::vector<Tile>& tile_records = chunks.tiles->tiles;
        const std::vector<Wall>& wall_records = chunks.walls->walls;
        const FullnessGrid& grid = *chunks.fullness;
        const uint64_t records = std::min(tile_records.size(), wall_records.size());
        const uint64_t tile_row = local_y * kChunkTiles;
        // The light cells of the grid under cells i to end − 1 follow one another in its row.
        const uint64_t first_fullness =
            fullness_y * grid.side +
            (static_cast<uint64_t>(tile_x - chunk_tile_x) << shift) + (i & sub_mask);
        grid.cell(first_fullness + (end - i) - 1);  // the run's last must lie in the grid
        const FullnessCell* fullness = grid.cells.data() + first_fullness;
        while (i < end) {
            // The m cells of a tile's row share its tile and wall.
            const uint64_t tile_end = std::min(end, ((i >> shift) + 1) << shift);
            const uint64_t tile_index =
                tile_row + static_cast<uint64_t>(origin_x_ + static_cast<int64_t>(i >> shift) -
                                                 chunk_tile_x);
            if (tile_index >= records) [[unlikely]] {
                std::fill(row_light + i, row_light + tile_end, LightColor{0, 0, 0});
                std::fill(row_cells + i, row_cells + tile_end, LightCell::empty());
                fullness += tile_end - i;
                i = tile_end;
                continue;
            }
            const TileLight tile = tile_light(tile_records[tile_index], wall_records[tile_index]);
            for (; i < tile_end; ++i, ++fullness) {
                light_source(tile, *fullness, capacity_, row_light[i], row_cells[i]);
            }
        }
    }
}

void LightmapScreen::propagate_row(uint64_t row, UnsafeSlice<LightColor> light) const {
    const uint64_t first = row * width_;
    const uint64_t last = first + width_ - 1;
    propagate_line(light, cells_, first, last, 1, factors_);
    propagate_line(light, cells_, last, first, -1, factors_);
}

void LightmapScreen::propagate_column(uint64_t column, UnsafeSlice<LightColor> light) const {
    const uint64_t first = column;
    const uint64_t last = column + (height_ - 1) * width_;
    const ptrdiff_t step = static_cast<ptrdiff_t>(width_);
    propagate_line(light, cells_, first, last, step, factors_);
    propagate_line(light, cells_, last, first, -step, factors_);
}

}  // namespace duskmire
