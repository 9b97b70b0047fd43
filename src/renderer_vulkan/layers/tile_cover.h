#pragma once

// Which view positions the tile layer paints over with opaque texels only, and the walls that
// this leaves unseen. A wall's quad reaches half a tile into each of its eight neighbours, and
// everything drawn after the walls (torches, the player, materials, front blocks) stays under
// an opaque block: a wall whose tile and eight neighbours all hold such blocks changes no
// pixel, so it is not drawn. Plain values; built on the main thread once both view scans of a
// frame are done.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "renderer_vulkan/layers/tile_vertex.h"
#include "renderer_vulkan/layers/view_grid.h"
#include "renderer_vulkan/layers/wall_vertex.h"
#include "renderer_vulkan/load_texture.h"

namespace duskmire {

// Per tile kind (index = `tile_id`, 0 for none), per frame of its strip: whether every texel
// that the frame's quad can show is opaque. A frame past the strip's end shows none of it.
struct OpaqueFrames {
    std::array<std::vector<bool>, 6> kinds;

    bool covers(const TileVertex& tile) const {
        if (tile.tile_id == 0 || tile.masked != 0 || tile.tile_id >= kinds.size()) return false;
        const std::vector<bool>& frames = kinds[tile.tile_id];
        return tile.style < frames.size() && frames[tile.style];
    }
};

// Whether each of the `frames` equal frames of the horizontal strip `picture` is opaque over
// every column that nearest sampling of its texture range can reach.
std::vector<bool> opaque_frames(const Picture& picture, uint32_t frames);

// One flag per view position (row-major, the tile layer's view): 1 where a block that the
// tile layer draws covers the whole tile with opaque texels.
struct TileCover {
    TileViewSize view_size;
    WorldTilePosition origin;
    std::vector<uint8_t> covered;
};

// Fills `cover` for the front and back points of a view of `view_size` from `origin`.
void cover_tiles(std::span<const TileVertex> front, std::span<const TileVertex> back,
                 TileViewSize view_size, WorldTilePosition origin, const OpaqueFrames& opaque,
                 TileCover& cover);

// `drawn` = `walls` (a view of `view_size` from `origin`) with the walls that `cover` hides
// made empty; a cover of another view hides nothing.
void hide_covered_walls(std::span<const WallVertex> walls, TileViewSize view_size,
                        WorldTilePosition origin, const TileCover& cover,
                        std::vector<WallVertex>& drawn);

}  // namespace duskmire
