/*
 * Chooses the player's animation from input and motion, then advances its frame. `choose` runs
 * once per tick: the horizontal input is handled first, the vertical motion may override it, and
 * `step` then counts the tick. A released walk ends through `pending`, which is counted down in
 * frame changes rather than ticks.
 */
#include "renderer_vulkan/layers/player_animation.h"

#include <algorithm>

namespace duskmire {

namespace {

bool is_idle(PlayerAnimationKind kind) {
    return kind == PlayerAnimationKind::Idle || kind == PlayerAnimationKind::IdleLong;
}

bool is_airborne(PlayerAnimationKind kind) {
    return kind == PlayerAnimationKind::Jump || kind == PlayerAnimationKind::FallStart ||
           kind == PlayerAnimationKind::Fall;
}

}  // namespace

std::string to_string(PlayerAnimationKind kind) {
    switch (kind) {
        case PlayerAnimationKind::Idle: return "Idle";
        case PlayerAnimationKind::IdleLong: return "IdleLong";
        case PlayerAnimationKind::Walk: return "Walk";
        case PlayerAnimationKind::Jump: return "Jump";
        case PlayerAnimationKind::FallStart: return "FallStart";
        case PlayerAnimationKind::Fall: return "Fall";
    }
    return "PlayerAnimationKind(" + std::to_string(static_cast<int>(kind)) + ")";
}

std::ostream& operator<<(std::ostream& out, PlayerAnimationKind kind) {
    return out << to_string(kind);
}

void PlayerAnimation::start(PlayerAnimationKind kind) {
    anim = kind;
    frame = 0;
    tick = 0;
    loops = 0;
}

void PlayerAnimation::choose(const Player& player, std::ostream& out) {
    if (player.moving_left || player.moving_right) {
        if (is_idle(anim)) start(PlayerAnimationKind::Walk);
        // With both directions held, the character faces left.
        facing_right = !player.moving_left;
    } else if (anim == PlayerAnimationKind::Walk && !pending) {
        // Set only once per release: renewing the countdown every tick would keep it from reaching
        // 0.
        pending = PlayerAnimationKind::Idle;
        countdown = 2;
    }

    // Comparisons with a velocity that is not a number are false, so it changes nothing here
    // while the player is in the air.
    const double velocity = player.velocity_y;
    if (!player.on_ground && velocity < 0.0) {
        if (anim != PlayerAnimationKind::Jump) start(PlayerAnimationKind::Jump);
    } else if (!player.on_ground && velocity >= 0.0) {
        // FallStart and Fall are left out, as restarting them every tick would hold the fall on
        // its first frame.
        if (is_idle(anim) || anim == PlayerAnimationKind::Walk ||
            anim == PlayerAnimationKind::Jump) {
            start(PlayerAnimationKind::FallStart);
        }
    } else if (player.on_ground && is_airborne(anim)) {
        // If a direction is still held, the next tick turns this Idle into Walk.
        start(PlayerAnimationKind::Idle);
    }

    step(out);
}

void PlayerAnimation::step(std::ostream& out) {
    const PlayerAnimationClip& clip = clip_of(anim);
    // Walk has a limit of 8: eight calls only count, and the ninth changes the frame.
    if (tick < clip.wait_limit) {
        ++tick;
        return;
    }
    tick = 0;
    ++frame;
    // Printed before the wrap below, so the end of a walk shows frame 10 with frame_end 9. The
    // `int` conversions keep the bytes from printing as characters.
    out << "frame: " << int{frame} << ", waiting_ticks: " << int{tick}
        << ", frame_end: " << int{clip.last_frame} << std::endl;

    if (frame > clip.last_frame) {
        // Idle has a single frame of 61 ticks, so its two plays last 122 ticks before IdleLong.
        if (anim == PlayerAnimationKind::Idle && loops == 0) {
            loops = 1;
        } else {
            anim = clip.next;
            loops = 0;
        }
        frame = 0;
        tick = 0;
    }

    if (pending) {
        // The subtraction is done in `int`, so a countdown of 0 is clamped instead of wrapping to
        // 255.
        countdown = static_cast<uint8_t>(std::max(countdown - 1, 0));
        out << "Transition in frames: " << int{countdown} << std::endl;
        if (countdown == 0) {
            anim = *pending;
            pending.reset();
            loops = 0;
            frame = 0;
            tick = 0;
        }
    }
}

}  // namespace duskmire
