/*
 * Builds small worlds for the player physics and computes the expected collisions and movement the
 * slow way, one point at a time. A test adds chunks to a PlayerWorld, fills in tiles and cells,
 * and hands both maps to the reference functions. These build on each other: a point test, rows of
 * points, the whole player box, and a full tick that moves the player first vertically, then
 * sideways. The order of the tests matters, since the first hit decides whether a tile or a
 * material is reported.
 */
#pragma once

// Test support for the player physics: small worlds of tile and material chunks, and the
// point-by-point reference of the collision tests and of one player tick.

#include <cmath>
#include <iostream>
#include <optional>

#include "engine/material.h"
#include "engine/material_chunks/material_chunks.h"
#include "engine/material_record.h"
#include "engine/player.h"
#include "engine/player_collision.h"
#include "engine/tile_chunk.h"

namespace duskmire::testing_support {

// Tiles and materials live in separate maps, so a place can have one kind of chunk without the
// other. Chunks have to be added before anything is written into them.
struct PlayerWorld {
    TileMap tiles{tile_chunk_key};
    MaterialChunkMap materials{material_chunk_key};

    void add_tile_chunk(int32_t x, int32_t y) { tiles.insert({x, y}, TileChunk({x, y})); }
    void add_material_chunk(int32_t x, int32_t y) {
        materials.insert({x, y}, MaterialChunk(x, y));
    }
    // Tile and material chunks over [x0, x1] by [y0, y1].
    void add_chunks(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
        for (int32_t x = x0; x <= x1; ++x) {
            for (int32_t y = y0; y <= y1; ++y) {
                add_tile_chunk(x, y);
                add_material_chunk(x, y);
            }
        }
    }

    // Writes a kind straight into the record (no reshaping: the physics reads kinds only).
    void put_tile(int64_t x, int64_t y, TileKind kind, bool masked = false) {
        // The chunk must exist, as the pointer is used without a check. The tile's style is left
        // as it was.
        Tile* tile = get_tile_mut(tiles, {x, y});
        tile->tile_type = {kind, 0};
        tile->masked = masked ? TileMask::amount(FULL_MASK_COUNT) : TileMask::no();
    }
    // Both ends are included, unlike in fill_cells_world: 0 to 255 by 10 to 10 writes one row of
    // 256 tiles.
    void fill_tiles(int64_t x0, int64_t x1, int64_t y0, int64_t y1, TileKind kind) {
        for (int64_t x = x0; x <= x1; ++x) {
            for (int64_t y = y0; y <= y1; ++y) put_tile(x, y, kind);
        }
    }

    // Gives a reference into the chunk, so assigning to it changes the world. The material chunk
    // must have been added.
    Cell& cell(int64_t x, int64_t y) {
        MaterialChunk* chunk = materials.get_at(x, y);
        const ChunkMaterialPosition local =
            WorldMaterialPosition{x, y}.to_chunk_material_position(chunk->origin());
        return chunk->cells[local.index()];
    }
    void put_cell(int64_t x, int64_t y, MaterialTag tag) {
        cell(x, y) = make_cell(Material::plain(tag), UpdateState::NotUpdatedYet);
    }
    // Cells covering the world units [x0, x1) by [y0, y1) (multiples of 4).
    void fill_cells_world(int64_t x0, int64_t x1, int64_t y0, int64_t y1, MaterialTag tag) {
        // Integer division truncates towards zero, which is exact for negative bounds too as long
        // as they are multiples of 4.
        for (int64_t x = x0 / 4; x < x1 / 4; ++x) {
            for (int64_t y = y0 / 4; y < y1 / 4; ++y) put_cell(x, y, tag);
        }
    }
};

// The point test as written: the tile first, then the cell, each looked up on its own.
inline std::optional<Collision> reference_point(double x, double y, const TileMap& tiles,
                                                const MaterialChunkMap& materials) {
    const WorldPosition point{x, y};
    // A missing tile chunk, or a tile that is not solid, does not settle the point; the cell is
    // still looked at.
    if (const Tile* tile = get_tile(tiles, point.to_world_tile_position())) {
        if (is_solid(tile->kind())) return Collision::Tile;
    }
    const WorldMaterialPosition cell = point.to_world_material_position();
    if (const MaterialChunk* chunk = materials.get_at(cell.x, cell.y)) {
        const Cell value = chunk->cell(cell.to_chunk_material_position(chunk->origin()));
        if (cell_has_material(value)) {
            return blocks_player(cell_tag(value)) ? std::optional(Collision::Material)
                                                  : std::nullopt;
        }
    }
    return std::nullopt;
}

// Every point of the rows, rows top to bottom, points left to right; the first collision.
inline std::optional<Collision> reference_rows(double x, double y, int row_begin, int row_end,
                                               const TileMap& tiles,
                                               const MaterialChunkMap& materials) {
    // row_end is excluded. Points are one world unit apart, and when both kinds are touched the
    // topmost, then leftmost, hit decides the result.
    for (int r = row_begin; r < row_end; ++r) {
        for (int c = 0; c < PLAYER_WIDTH; ++c) {
            if (auto hit = reference_point(x + c, y + r, tiles, materials)) return hit;
        }
    }
    return std::nullopt;
}

inline std::optional<Collision> reference_box(double x, double y, const TileMap& tiles,
                                              const MaterialChunkMap& materials) {
    return reference_rows(x, y, 0, PLAYER_HEIGHT, tiles, materials);
}

// One player tick transcribed step by step over the point-by-point tests.
inline void reference_update(Player& p, const TileMap& tiles, const MaterialChunkMap& materials,
                             std::ostream& out = std::cout) {
    // Kept apart from p.on_ground, which is written at the end; the sideways move below uses this
    // tick's value.
    bool on_ground = false;
    // Moves down a unit at a time to the first position that collides and stops one unit above it:
    // a first hit at i = 3 gives y + 2, and at i = 0 the player is lifted by 1. Without a hit in
    // 32 units y stays, but the player still counts as on the ground.
    const auto land = [&] {
        const double y = p.position.y;
        for (int i = 0; i <= 32; ++i) {
            if (reference_box(p.position.x, y + i, tiles, materials)) {
                p.position.y = y + static_cast<double>(i - 1);
                break;
            }
        }
        on_ground = true;
        // The vertical move of this tick is already decided, so the jump begins on the next one,
        // at -6.0 + 0.1 = -5.9.
        if (p.jumping) p.velocity_y = -6.0;
    };

    // The limit is tested before adding, so the speed can end slightly above 20.
    if (p.velocity_y <= 20.0) p.velocity_y += 0.1;
    const double x = p.position.x;
    const double next_y = p.position.y + p.velocity_y;
    // True when the velocity is zero or too small to alter y in a double. The feet are then probed
    // one unit lower to see whether ground is still there.
    if (next_y == p.position.y) {
        if (reference_rows(x, p.position.y + 1.0, 46, 92, tiles, materials)) {
            p.velocity_y = 0.0;
            land();
        } else {
            on_ground = false;
        }
    } else {
        // The halves are tested separately to tell a floor from a ceiling; when both are hit, the
        // floor branch is taken.
        const bool upper = reference_rows(x, next_y, 0, 46, tiles, materials).has_value();
        const bool lower = reference_rows(x, next_y, 46, 92, tiles, materials).has_value();
        if (!upper && !lower) {
            p.position.y = next_y;
            on_ground = false;
        } else if (lower) {
            p.velocity_y = 0.0;
            land();
        } else {
            p.velocity_y = 0.0;
            // A hit on the upper half alone puts the player at the next tile border below next_y:
            // 70 / 32 floors to 2, so y becomes 96.
            p.position.y = (std::floor(next_y * 0.03125) + 1.0) * 32.0;
            on_ground = false;
        }
    }

    if (p.moving_left || p.moving_right) {
        // Left wins when both directions are held.
        const double target_x = p.position.x + (p.moving_left ? -3.0 : 3.0);
        const double y = p.position.y;
        const auto blocked = reference_box(target_x, y, tiles, materials);
        if (!blocked) {
            p.position.x = target_x;
        } else if (on_ground) {
            // i = 0 repeats the position just found blocked, so the real attempts are 1 to 32
            // units up. In the air a blocked move is simply dropped.
            for (int i = 0; i <= 32; ++i) {
                const WorldPosition free{target_x, y - i};
                if (reference_box(free.x, free.y, tiles, materials)) continue;
                out << to_string(p.position) << ' ' << to_string(free) << '\n';
                // Loose material is climbed at once, while a tile only gives an upward push and
                // leaves x unchanged in this tick.
                if (*blocked == Collision::Material) {
                    p.position = free;
                    out << "Moved\n";
                } else {
                    p.velocity_y = -2.7;
                }
                break;
            }
        }
    }
    p.on_ground = on_ground;
}

}  // namespace duskmire::testing_support
