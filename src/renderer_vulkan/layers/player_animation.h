#pragma once

// The player character's animation: which row of the sprite sheet (the animation) and which
// column (its frame) the player layer draws, and which way the character faces. Owned by the
// player layer, advanced once per tick on the main thread.

#include <array>
#include <cstdint>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>

#include "engine/player.h"

namespace duskmire {

// The sheet "sprites/player-alt1.png": 10 columns by 6 rows of equal frames.
inline constexpr uint32_t PLAYER_SHEET_COLUMNS = 10;
inline constexpr uint32_t PLAYER_SHEET_ROWS = 6;

enum class PlayerAnimationKind : uint8_t {
    Idle,
    IdleLong,
    Walk,
    Jump,
    FallStart,
    Fall,
};

std::string to_string(PlayerAnimationKind kind);
std::ostream& operator<<(std::ostream& out, PlayerAnimationKind kind);

// How an animation plays: its sheet row, its last frame (the sheet column), how long a frame is
// shown (`wait_limit` + 1 ticks) and what follows its last frame.
struct PlayerAnimationClip {
    uint8_t sheet_row = 0;
    uint8_t last_frame = 0;
    uint8_t wait_limit = 0;
    PlayerAnimationKind next = PlayerAnimationKind::Idle;
};

// Indexed by `PlayerAnimationKind`. Idle and IdleLong show the same picture; Idle plays twice
// (counted by `loops`) before IdleLong, which leads back to Idle. Row 5 of the sheet is unused.
inline constexpr std::array<PlayerAnimationClip, 6> PLAYER_ANIMATIONS{{
    {0, 0, 60, PlayerAnimationKind::IdleLong},  // Idle
    {0, 0, 240, PlayerAnimationKind::Idle},     // IdleLong
    {1, 9, 8, PlayerAnimationKind::Walk},       // Walk
    {2, 1, 30, PlayerAnimationKind::Jump},      // Jump
    {3, 3, 8, PlayerAnimationKind::Fall},       // FallStart
    {4, 1, 30, PlayerAnimationKind::Fall},      // Fall
}};

inline const PlayerAnimationClip& clip_of(PlayerAnimationKind kind) {
    return PLAYER_ANIMATIONS[static_cast<size_t>(kind)];
}

// The animation state: a few bytes, changed only by `choose` and `step`. Every frame change
// prints "frame: F, waiting_ticks: 0, frame_end: L" and every change counted down for a
// pending transition "Transition in frames: N" on the given stream (standard output in the
// game), one line each, flushed at once.
struct PlayerAnimation {
    PlayerAnimationKind anim = PlayerAnimationKind::Idle;
    uint8_t frame = 0;  // the sheet column
    uint8_t tick = 0;   // ticks already spent on `frame`
    uint8_t loops = 0;  // completed plays of Idle (0 or 1)
    bool facing_right = false;
    std::optional<PlayerAnimationKind> pending;  // takes over when `countdown` reaches 0
    uint8_t countdown = 0;                       // frame changes left before `pending`

    // `anim` = `kind` from its first frame; the facing and a pending transition stay.
    void start(PlayerAnimationKind kind);

    // One tick: the horizontal input starts a walk (or, released, lets it run on for two more
    // frame changes before Idle) and sets the facing; the vertical motion starts a jump, a fall
    // or, on landing, Idle; then `step`.
    void choose(const Player& player, std::ostream& out = std::cout);

    // Advances the shown frame by one tick.
    void step(std::ostream& out = std::cout);

    uint32_t sheet_column() const { return frame; }
    uint32_t sheet_row() const { return clip_of(anim).sheet_row; }

    friend bool operator==(const PlayerAnimation&, const PlayerAnimation&) = default;
};

}  // namespace duskmire
