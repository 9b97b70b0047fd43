#pragma once

#include <array>
#include <cstdint>

#include "engine/material.h"
#include "engine/material_chunks/rules/material_access.h"
#include "engine/material_chunks/rules/rule_helpers.h"

namespace duskmire::rules {

// A draw below this (0.4 % of the range) makes a grain with a free cell below slide instead.
inline constexpr uint64_t RARE_FALL_LIMIT = 0x010624DD2F1A9FC0ull;

// Falling: a grain drops into a free cell below (two cells at once when it would land on
// material two cells down), sinks through liquid by pushing it aside, else slides diagonally
// down (right first), else rests.
template <MaterialAccess Access>
void fall_granular(Access& access, uint64_t x, uint64_t y) {
    const WorldMaterialPosition own = world_cell(access.chunk_origin(), x, y);
    const OptionalMaterial below = access.get_material(own.x, own.y + 1);
    const bool liquid_below = holds_liquid(below);
    const bool rare = access.rng().next_u64() < RARE_FALL_LIMIT;

    if (!rare) {
        const OptionalMaterial two_below = access.get_material(own.x, own.y + 2);
        const OptionalMaterial three_below = access.get_material(own.x, own.y + 3);
        if (!below.has_value() && !two_below.has_value() && three_below.has_value()) {
            if (access.is_occupied(own.x, own.y + 2)) return;
            access.swap_here_with(x, y, own.x, own.y + 2);
            return;
        }
        if (!access.is_occupied(own.x, own.y + 1)) {
            access.swap_here_with(x, y, own.x, own.y + 1);
            return;
        }
    }

    if (liquid_below) {
        // Push the liquid into the first free cell around, then fall into the emptied cell;
        // a grain with something on top of it waits a tick.
        const std::array<WorldMaterialPosition, 7> escapes{{
            {own.x + 1, own.y - 1},
            {own.x - 1, own.y - 1},
            {own.x + 1, own.y + 1},
            {own.x - 1, own.y + 1},
            {own.x + 1, own.y},
            {own.x - 1, own.y},
            {own.x, own.y - 1},
        }};
        for (const WorldMaterialPosition& escape : escapes) {
            if (access.is_occupied(escape.x, escape.y)) continue;
            if (access.swap_cells(own.x, own.y + 1, escape.x, escape.y) &&
                access.is_occupied(own.x, own.y - 1)) {
                access.mark_dirty(x, y);
                return;
            }
            break;
        }
        access.swap_here_with(x, y, own.x, own.y + 1);
        return;
    }

    for (const int64_t side : {int64_t{1}, int64_t{-1}}) {
        const WorldMaterialPosition diagonal{own.x + side, own.y + 1};
        const OptionalMaterial target = access.get_material(diagonal.x, diagonal.y);
        const bool open = holds(target, MaterialTag::Water) ||
                          (!target.has_value() && !access.is_occupied(diagonal.x, diagonal.y));
        if (open && access.swap_here_with(x, y, diagonal.x, diagonal.y)) return;
    }

    access.mark_updated_here(x, y);
}

// Sands and dirts: put out a fire directly below, then fall.
template <MaterialAccess Access>
void update_granular(Access& access, uint64_t x, uint64_t y) {
    const WorldMaterialPosition own = world_cell(access.chunk_origin(), x, y);
    if (holds_fire(access.get_material(own.x, own.y + 1))) access.take_material_at(own.x, own.y + 1);
    fall_granular(access, x, y);
}

}  // namespace duskmire::rules
