#pragma once

#include <cstddef>
#include <cstdint>

namespace duskmire {

// What an input binding does. Held actions act every tick while their binding is down,
// one-shot actions once per press (or key repeat); `Request` only records that it was asked.
enum class Action : uint8_t {
    MoveLeft = 0,
    MoveRight = 1,
    MoveUp = 2,
    MoveDown = 3,
    Jump = 4,
    PlaceMaterial = 5,
    PlaceBlock = 6,
    RemoveBlock = 7,
    Request = 8,
    PreviousMaterial = 9,
    NextMaterial = 10,
    PreviousBlock = 11,
    NextBlock = 12,
    ToggleWallMode = 13,
};

// Actions with a pressed flag: every action but `Request`.
inline constexpr size_t ACTION_FLAG_COUNT = 13;

// Whether an action acts once per press (the selection changes) rather than while held.
constexpr bool is_one_shot(Action action) { return action > Action::Request; }

// Slot of an action's flag; `Request` has none.
constexpr size_t action_flag_index(Action action) {
    const auto value = static_cast<size_t>(action);
    return value < static_cast<size_t>(Action::Request) ? value : value - 1;
}

}  // namespace duskmire
