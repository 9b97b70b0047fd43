#pragma once

#include <cstdint>

namespace duskmire {

inline constexpr uint8_t NO_WALL = 0;
inline constexpr uint8_t DIRT_WALL = 1;

// The wall behind a tile: two bytes, read by the wall layer and the lightmap as they lie.
// A wall keeps no shape, only the picture frame chosen from its neighbours.
struct Wall {
    uint8_t wall_id = NO_WALL;
    uint8_t style = 0;

    friend constexpr bool operator==(const Wall&, const Wall&) = default;
};

static_assert(sizeof(Wall) == 2 && alignof(Wall) == 1);

}  // namespace duskmire
