// A small world for the lighting's tests: tile and wall chunks with their fullness grids at
// one light multiplier, written directly (no material cells behind the fullness counts).
#pragma once

#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "engine/fullness_map.h"
#include "engine/light_position.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"

namespace duskmire::testing_support {

struct LightWorld {
    explicit LightWorld(uint64_t light_multiplier) : light_multiplier(light_multiplier) {}

    // Empty tiles, no walls and zeroed fullness grids over each chunk: open sky.
    void add_chunks(std::initializer_list<ChunkPosition> positions) {
        for (const ChunkPosition position : positions) {
            tiles.insert(position, TileChunk(position));
            walls.insert(position, WallChunk(position));
            fullness.insert(position,
                            FullnessGrid(fullness_side(light_multiplier), position.x, position.y));
        }
    }
    // Chunks x0 to x1 by y0 to y1.
    void add_chunks(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) add_chunks({{x, y}});
        }
    }

    Tile& tile(int64_t x, int64_t y) {
        Tile* found = get_tile_mut(tiles, {x, y});
        if (found == nullptr) ADD_FAILURE() << "no tile at " << x << ", " << y;
        return *found;
    }
    void put_tile(int64_t x, int64_t y, TileKind kind, TileMask mask = TileMask::no()) {
        tile(x, y) = Tile{{kind, 0}, 0, mask};
    }
    void put_wall(int64_t x, int64_t y) { get_wall_mut(walls, {x, y})->wall_id = DIRT_WALL; }
    // Walls behind every tile from (x0, y0) to (x1, y1), both included.
    void put_walls(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) put_wall(x, y);
        }
    }

    // The fullness cell of world light cell (x, y): light cell (x mod 128·m, y mod 128·m) of
    // the grid of chunk (x div 128·m, y div 128·m).
    FullnessCell& light_cell(int64_t x, int64_t y) {
        const int64_t side = static_cast<int64_t>(fullness_side(light_multiplier));
        const int64_t chunk_x = x >= 0 ? x / side : (x + 1) / side - 1;
        const int64_t chunk_y = y >= 0 ? y / side : (y + 1) / side - 1;
        FullnessGrid* grid =
            fullness.get({static_cast<int32_t>(chunk_x), static_cast<int32_t>(chunk_y)});
        if (grid == nullptr) ADD_FAILURE() << "no fullness grid over light cell " << x << ", " << y;
        return grid->cells[static_cast<size_t>((y - chunk_y * side) * side + x - chunk_x * side)];
    }
    // `fires` burning cells in world light cell (x, y).
    void put_fire(int64_t x, int64_t y, int32_t fires) {
        light_cell(x, y).light = {255 * fires, 119 * fires, 0};
    }

    uint64_t light_multiplier;
    TileMap tiles = make_tile_map();
    WallMap walls = make_wall_map();
    FullnessMap fullness;
};

}  // namespace duskmire::testing_support
