#pragma once

#include "art/canvas.h"

namespace duskmire::art {

// Where the character's limbs are in one frame of the sheet. Positions are in frame pixels
// (64 x 64, soles on row 61 with their outline on row 62, facing right); the "near" limbs are the ones on the viewer's side.
struct PlayerPose {
    float bob = 0.0F;           // body and head shift downwards
    Vec2 near_foot{34, 59};     // ankles; a boot's sole lies two rows below its ankle
    Vec2 far_foot{29.5F, 59};
    Vec2 near_hand{34, 45};
    Vec2 far_hand{30, 45};
    float scarf_lift = 0.0F;    // the scarf's tail: negative hangs, positive streams up
    float hair_lift = 0.0F;     // the tuft on top of the head rises with the wind of a fall
};

PlayerPose blend(const PlayerPose& a, const PlayerPose& b, float t);

// The animations, by sheet row: idle (one frame), walk (10), jump (2), fall start (4), fall (2).
PlayerPose idle_pose();
PlayerPose walk_pose(int frame);
PlayerPose jump_pose(int frame);
PlayerPose fall_start_pose(int frame);
PlayerPose fall_pose(int frame);

}  // namespace duskmire::art
