#pragma once

#include <cstdint>

#include "engine/positions.h"

namespace duskmire {

// Tiles of margin around the camera's view that every frame's grids cover.
inline constexpr uint64_t VISIBLE_MARGIN_TILES = 2;

// A window pixel position; x to the right, y downwards, from the window's top-left corner.
struct WindowPixelPosition {
    int64_t x = 0;
    int64_t y = 0;
    friend bool operator==(const WindowPixelPosition&, const WindowPixelPosition&) = default;
};

// The part of the world a frame covers: the camera's view widened by a margin and snapped to
// the tile grid.
struct VisibleArea {
    // Window pixel position of the top-left corner of `first_tile`; always left of and above
    // the window's corner.
    WindowPixelPosition offset;
    // The area's top-left tile.
    WorldTilePosition first_tile;
    friend bool operator==(const VisibleArea&, const VisibleArea&) = default;
};

// The area for a camera (the world position of the window's top-left corner) and a margin in
// tiles. Each axis: m = camera − 32 × margin is rounded towards zero to the tile grid (b); the
// offset is b − m truncated towards zero, minus 32 × margin; the first tile is b / 32.
VisibleArea compute_visible_area(double camera_x, double camera_y, uint64_t margin_tiles);

}  // namespace duskmire
