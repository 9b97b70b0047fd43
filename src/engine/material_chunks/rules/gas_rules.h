#pragma once

#include <bit>
#include <cstdint>

#include "engine/material.h"
#include "engine/material_chunks/rules/material_access.h"
#include "engine/material_chunks/rules/rule_helpers.h"

namespace duskmire::rules {

// A gas looks to its right while its direction is above 0.
constexpr int64_t gas_side_step(int8_t direction) { return direction > 0 ? 1 : -1; }
constexpr int8_t gas_flipped(int8_t direction) {
    return static_cast<int8_t>(direction <= 0 ? direction + 1 : direction - 1);
}

// Whether a gas in column x first looks diagonally up on tick t: when t + x is a multiple of
// 48. Tested without a division: n is a multiple of 48 = 3 * 16 exactly when n times the
// inverse of 3 modulo 2^64, turned right by four bits, is at most (2^64 - 1) / 48.
constexpr bool gas_looks_diagonally(uint32_t tick, uint64_t x) {
    constexpr uint64_t kInverseOfThree = 0xAAAAAAAAAAAAAAABull;
    constexpr uint64_t kLargestQuotient = ~uint64_t{0} / 48;
    return std::rotr((uint64_t{tick} + x) * kInverseOfThree, 4) <= kLargestQuotient;
}

// Where a gas at the own cell moves: `rise` cells up (diagonally up to its side on every
// 48th tick of its column), else one up, else sideways, else it turns round. The search hands
// what it finds to `move` (the direction the gas then has and the step from the own cell, (0,
// 0) when it only turns round) and returns true, or returns false when it finds nothing.
// Inlined into each rule, with `move` inlined into each place that finds a target: each move
// is made with its own step, and nothing found has to be kept in memory.
template <MaterialAccess Access, class Move>
[[gnu::always_inline]] inline bool move_gas(Access& access, int8_t direction, uint64_t x,
                                            uint64_t y, uint32_t tick, int64_t rise,
                                            Move&& move) {
    const WorldMaterialPosition own = world_cell(access.chunk_origin(), x, y);
    const int64_t side = gas_side_step(direction);
    const bool diagonal = gas_looks_diagonally(tick, x);
    const int64_t first_dx = diagonal ? side : 0;
    const int64_t first_dy = diagonal ? -1 : -rise;
    if (!access.is_occupied(own.x + first_dx, own.y + first_dy)) {
        move(direction, first_dx, first_dy);
        return true;
    }
    // A straight rise of one cell has just found the cell above occupied.
    const bool first_was_above = !diagonal && rise == 1;
    if (!first_was_above && !access.is_occupied(own.x, own.y - 1)) {
        move(direction, int64_t{0}, int64_t{-1});
        return true;
    }
    if (!access.is_occupied(own.x + side, own.y)) {
        move(direction, side, int64_t{0});
        return true;
    }
    const int8_t turned = gas_flipped(direction);
    if (!access.is_occupied(own.x + gas_side_step(turned), own.y)) {
        move(turned, int64_t{0}, int64_t{0});
        return true;
    }
    return false;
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
    // The search only reads cells: the own cell still holds the methane when it moves.
    const auto move = [&] [[gnu::always_inline]] (int8_t turned, int64_t dx, int64_t dy) {
        set_material_here_and_step<true>(access, x, y, Material::methane({turned}), dx, dy);
    };
    if (!move_gas(access, direction, x, y, tick, 1, move)) access.mark_updated_here(x, y);
}

}  // namespace duskmire::rules
