#pragma once

#include <cstdint>

#include "engine/material.h"
#include "engine/positions.h"
#include "engine/tile.h"
#include "engine/tile_chunk.h"
#include "engine/tile_chunk_view.h"

namespace duskmire {

// The tile rules that both callback tables apply, written once over either tile store: the
// shared tile map (`TileMap`) outside the step or the step's unchecked view (`UnsafeTiles`).

// The tile that holds a world cell, and the cell's place inside it (0 to 7 each).
constexpr WorldTilePosition tile_of_cell(int64_t x, int64_t y) { return {x >> 3, y >> 3}; }
constexpr int64_t cell_in_tile(int64_t v) { return v & (CELLS_PER_TILE - 1); }

// A block that lets material into all of its cells: empty space, a torch or a masked block.
// Most cells a material looks at lie in such a tile, so this is tested first, on its own.
constexpr bool lets_material_in_everywhere(const Tile& tile) {
    return !is_solid(tile.kind()) || tile.masked.is_masked();
}

// A neighbour that opens a block's edge to material: a tile that exists and is empty.
constexpr bool is_empty_tile(const Tile* tile) {
    return tile != nullptr && tile->kind() == TileKind::Empty;
}

// Whether a material may occupy cell (lx, ly) (0 to 7 each) of a solid block that is not
// masked: its top row when the tile above is empty, its left and right columns when the tile
// on that side is empty; never its six middle columns below the top row. `empty_at(dx, dy)`
// tells whether the tile (dx, dy) away is empty.
template <class EmptyAt>
[[gnu::always_inline]] inline bool solid_tile_lets_in(int64_t lx, int64_t ly, EmptyAt&& empty_at) {
    if (ly == 0 && empty_at(0, -1)) return true;
    if (lx >= 1 && lx <= 6) return false;
    return empty_at(lx == 7 ? 1 : -1, 0);
}

// Whether a material may occupy the world cell (x, y) as far as the blocks are concerned. The
// rows are tried in order: no tile chunk -> no; a masked block -> yes; empty space or a torch
// -> yes; the top row of a solid block under an empty tile -> yes; its six middle columns ->
// no; its right column when the tile to the right is empty, its left column when the tile to
// the left is empty -> yes. A neighbour in a missing chunk is not empty.
//
// `tile_allows_material_in` is the same rule for a caller that has looked up the cell's tile
// itself (none when no tile chunk holds it).
template <class Tiles>
[[gnu::always_inline]] inline bool tile_allows_material_in(const Tiles& tiles, const Tile* tile,
                                                           int64_t x, int64_t y) {
    if (tile == nullptr) return false;
    if (lets_material_in_everywhere(*tile)) return true;
    const WorldTilePosition tile_position = tile_of_cell(x, y);
    return solid_tile_lets_in(cell_in_tile(x), cell_in_tile(y),
                              [&tiles, tile_position](int64_t dx, int64_t dy) {
                                  return is_empty_tile(get_tile(
                                      tiles, WorldTilePosition{tile_position.x + dx,
                                                               tile_position.y + dy}));
                              });
}
template <class Tiles>
[[gnu::always_inline]] inline bool tile_allows_material(const Tiles& tiles, int64_t x, int64_t y) {
    return tile_allows_material_in(tiles, get_tile(tiles, tile_of_cell(x, y)), x, y);
}

// Mask bookkeeping for one cell change: when a mask cell of a masked block is emptied or
// replaced by a non-mask material, the block's count goes down by one; the block is removed
// when the count would fall below 1. Changes between the two mask materials, fills of empty
// cells and cells of unmasked blocks change nothing.
template <class Tiles>
void count_down_mask(Tiles& tiles, int64_t world_x, int64_t world_y, const MaterialChange& change) {
    const OptionalMaterial& old_material = change.old_material;
    const OptionalMaterial& new_material = change.new_material;
    if (!old_material.has_value() || !is_mask(old_material.value().tag)) return;
    if (new_material.has_value() && is_mask(new_material.value().tag)) return;

    const WorldTilePosition tile_position = tile_of_cell(world_x, world_y);
    Tile* tile = get_tile_mut(tiles, tile_position);
    if (tile == nullptr || !tile->masked.is_masked()) return;
    if (tile->masked.count <= 1) {
        set_tile(tiles, TileKind::Empty, tile_position);
    } else {
        tile->masked = TileMask::amount(static_cast<uint8_t>(tile->masked.count - 1));
    }
}

// Visits every cell of a tile, rows top to bottom and cells left to right, as positions local
// to the chunk with the given origin (which must hold the tile).
template <class Visit>
void for_each_cell_of_tile(WorldTilePosition tile, WorldMaterialPosition chunk_origin,
                           Visit&& visit) {
    const WorldMaterialPosition first = tile.to_world_material_position();
    for (int64_t dy = 0; dy < CELLS_PER_TILE; ++dy) {
        for (int64_t dx = 0; dx < CELLS_PER_TILE; ++dx) {
            const WorldMaterialPosition cell{first.x + dx, first.y + dy};
            visit(cell.to_chunk_material_position(chunk_origin));
        }
    }
}

// The material that fills a masked block's cells: wood burns, stone keeps; other kinds are
// masked without cells (none).
constexpr OptionalMaterial mask_material_for(TileKind kind) {
    if (kind == TileKind::Wood) return Material::plain(MaterialTag::FlammableMaskKeep);
    if (kind == TileKind::Stone) return Material::plain(MaterialTag::MaskKeep);
    return OptionalMaterial::none();
}

}  // namespace duskmire
