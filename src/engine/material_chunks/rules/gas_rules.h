#pragma once

#include <cstdint>
#include <optional>

#include "engine/material.h"
#include "engine/material_chunks/rules/material_access.h"
#include "engine/material_chunks/rules/rule_helpers.h"

namespace duskmire::rules {

using GasTarget = MoveTarget<int8_t>;

// A gas looks to its right while its direction is above 0.
constexpr int64_t gas_side_step(int8_t direction) { return direction > 0 ? 1 : -1; }
constexpr int8_t gas_flipped(int8_t direction) {
    return static_cast<int8_t>(direction <= 0 ? direction + 1 : direction - 1);
}

// Where a gas at the own cell moves: `rise` cells up (diagonally up to its side on every
// 48th tick of its column), else one up, else sideways, else it turns round.
// Inlined into each rule, so that the target stays in registers and a rule's own rise is a
// constant.
template <MaterialAccess Access>
[[gnu::always_inline]] inline std::optional<GasTarget> gas_target(Access& access, int8_t direction,
                                                                  uint64_t x, uint64_t y,
                                                                  uint32_t tick, int64_t rise) {
    const WorldMaterialPosition own = world_cell(access.chunk_origin(), x, y);
    const int64_t side_x = own.x + gas_side_step(direction);
    const bool diagonal = (uint64_t{tick} + x) % 48 == 0;
    const WorldMaterialPosition first = diagonal ? WorldMaterialPosition{side_x, own.y - 1}
                                                 : WorldMaterialPosition{own.x, own.y - rise};
    if (!access.is_occupied(first.x, first.y)) return GasTarget{direction, first};
    // A straight rise of one cell has just found the cell above occupied.
    const bool first_was_above = !diagonal && rise == 1;
    if (!first_was_above && !access.is_occupied(own.x, own.y - 1)) {
        return GasTarget{direction, {own.x, own.y - 1}};
    }
    if (!access.is_occupied(side_x, own.y)) return GasTarget{direction, {side_x, own.y}};

    const int8_t turned = gas_flipped(direction);
    if (!access.is_occupied(own.x + gas_side_step(turned), own.y)) return GasTarget{turned, own};
    return std::nullopt;
}

// Rewrites the own cell as `material` and moves it to the target cell.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void move_gas(Access& access, uint64_t x, uint64_t y,
                                            Material material,
                                            const WorldMaterialPosition& target) {
    set_material_here_and_move(access, x, y, material, target);
}

// Methane rises in about one update of four: the rule's first draw.
template <class Rng>
[[gnu::always_inline]] inline bool methane_rises(Rng& rng) {
    return top_bits(rng.next_u64(), 2) == 0b11;
}

// Methane that does not rise rewrites itself, which keeps its region active. The own cell
// still holds the methane.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void rest_methane(Access& access, uint64_t x, uint64_t y,
                                                int8_t direction) {
    rewrite_material_here(access, x, y, Material::methane({direction}));
}

// Methane that rises: one cell up or aside, or it turns round, or it is only marked.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void rise_methane(Access& access, uint64_t x, uint64_t y,
                                                int8_t direction, uint32_t tick);

// Methane: rises one cell in about one update of four; otherwise it rewrites itself.
template <MaterialAccess Access>
void update_methane(Access& access, uint64_t x, uint64_t y, int8_t direction, uint32_t tick) {
    if (methane_rises(access.rng())) {
        rise_methane(access, x, y, direction, tick);
    } else {
        rest_methane(access, x, y, direction);
    }
}

template <MaterialAccess Access>
[[gnu::always_inline]] inline void rise_methane(Access& access, uint64_t x, uint64_t y,
                                                int8_t direction, uint32_t tick) {
    const std::optional<GasTarget> target = gas_target(access, direction, x, y, tick, 1);
    if (!target) {
        access.mark_updated_here(x, y);
        return;
    }
    // The search only read cells: the own cell still holds the methane.
    set_material_here_and_move<true>(access, x, y, Material::methane({target->direction}),
                                     target->cell);
}

}  // namespace duskmire::rules
