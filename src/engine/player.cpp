#include "engine/player.h"

#include <cmath>
#include <iostream>

#include "platform/fatal.h"

namespace duskmire {

void Player::update(const TileMap& tiles, const MaterialChunkMap& materials) {
    const bool standing = fall(tiles, materials);
    walk(standing, tiles, materials);
    on_ground = standing;
}

bool Player::fall(const TileMap& tiles, const MaterialChunkMap& materials) {
    if (velocity_y <= MAX_FALL_SPEED) velocity_y += GRAVITY;
    const double x = position.x;
    const double next_y = position.y + velocity_y;

    if (next_y == position.y) {
        // Not moving: stand when the lower half, one unit further down, touches something.
        if (first_collision_in_rows(x, position.y + 1.0, PLAYER_UPPER_ROWS, PLAYER_HEIGHT, tiles,
                                    materials)) {
            velocity_y = 0.0;
            land(tiles, materials);
            return true;
        }
        return false;
    }

    // The lower half decides first: when it collides, the upper half does not matter.
    if (first_collision_in_rows(x, next_y, PLAYER_UPPER_ROWS, PLAYER_HEIGHT, tiles, materials)) {
        velocity_y = 0.0;
        land(tiles, materials);
        return true;
    }
    if (first_collision_in_rows(x, next_y, 0, PLAYER_UPPER_ROWS, tiles, materials)) {
        // Head bump: down to the top of the tile row below the one the top edge reached.
        velocity_y = 0.0;
        position.y = (std::floor(next_y * 0.03125) + 1.0) * 32.0;
        return false;
    }
    position.y = next_y;
    return false;
}

void Player::land(const TileMap& tiles, const MaterialChunkMap& materials) {
    const double x = position.x;
    const double y = position.y;
    for (int i = 0; i <= STEP_HEIGHT; ++i) {
        if (any_colliding(x, y + i, tiles, materials)) {
            // i - 1 first, so that a box resting on the surface (i = 1) keeps y exactly.
            position.y = y + static_cast<double>(i - 1);
            break;
        }
    }
    if (jumping) velocity_y = JUMP_VELOCITY;
}

void Player::walk(bool standing, const TileMap& tiles, const MaterialChunkMap& materials) {
    if (!moving_left && !moving_right) return;
    const double dx = moving_left ? -WALK_SPEED : WALK_SPEED;
    const WorldPosition target{position.x + dx, position.y};

    const std::optional<Collision> blocked = any_colliding(target.x, target.y, tiles, materials);
    if (!blocked) {
        position.x = target.x;
        return;
    }
    if (!standing) return;

    for (int i = 0; i <= STEP_HEIGHT; ++i) {
        const WorldPosition free{target.x, target.y - i};
        if (any_colliding(free.x, free.y, tiles, materials)) continue;
        std::cout << to_string(position) << ' ' << to_string(free) << '\n';
        if (*blocked == Collision::Material) {
            position = free;
            std::cout << "Moved\n";
            if (any_colliding(position.x, position.y, tiles, materials)) {
                fatal("stepped up into a colliding position");
            }
        } else {
            velocity_y = HOP_VELOCITY;
        }
        return;
    }
}

}  // namespace duskmire
