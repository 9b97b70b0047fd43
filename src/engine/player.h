#pragma once

#include "engine/material_chunks/material_chunks.h"
#include "engine/player_collision.h"
#include "engine/positions.h"
#include "engine/tile_chunk.h"

namespace duskmire {

inline constexpr double GRAVITY = 0.1;          // added per tick while falling no faster than...
inline constexpr double MAX_FALL_SPEED = 20.0;  // ...this, so the fall speed stays at most 20.1
inline constexpr double JUMP_VELOCITY = -6.0;   // given on landing while jump is held
inline constexpr double WALK_SPEED = 3.0;       // horizontal move per tick
inline constexpr int STEP_HEIGHT = 32;          // largest offset tried when landing or stepping up
inline constexpr double HOP_VELOCITY = -2.7;    // carries the player up a one-block ledge

// The player's 48 by 92 box: falls, lands, walks, jumps, bumps its head and steps up small
// ledges, colliding with solid blocks and with most materials.
struct Player {
    WorldPosition position;    // top-left corner of the box, world units
    double velocity_y = 0.0;   // world units per tick, positive downwards
    bool moving_left = false;
    bool moving_right = false;
    bool jumping = false;
    bool moving_down = false;  // not read by the physics
    bool on_ground = false;    // the last update ended standing on something

    // One tick of movement against the tiles and materials as they are now; changes nothing
    // in the world. Stepping up onto a material prints the position and the free position
    // found above it, then "Moved", on standard output; a hop against a block prints the
    // position line alone.
    void update(const TileMap& tiles, const MaterialChunkMap& materials);

private:
    // Gravity and the vertical move; gives whether the player stands on something.
    bool fall(const TileMap& tiles, const MaterialChunkMap& materials);
    // Moves up to just above the first colliding box within STEP_HEIGHT below; stands.
    void land(const TileMap& tiles, const MaterialChunkMap& materials);
    void walk(bool standing, const TileMap& tiles, const MaterialChunkMap& materials);
};

}  // namespace duskmire
