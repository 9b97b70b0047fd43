#pragma once

#include <cstdint>
#include <optional>

#include "engine/material.h"
#include "engine/material_chunks/rules/material_access.h"
#include "engine/material_chunks/rules/rule_helpers.h"
#include "engine/tile.h"

namespace duskmire::rules {

// Where a liquid moves: a step from its own cell (`dx` from -2 to 2, `dy` 0 or 1; none when it
// only turns round or stays), and the direction it keeps looking in. Four bytes, so that the
// choice between targets stays in a register.
struct LiquidTarget {
    FlowDirection direction;
    int8_t dx = 0;
    int8_t dy = 0;
};

// A liquid's flow direction is a coin toss, so these are arithmetic rather than branches.
static_assert(static_cast<int>(FlowDirection::Left) == 0 &&
              static_cast<int>(FlowDirection::Right) == 1);
constexpr int64_t side_step(FlowDirection direction) {
    return 2 * static_cast<int64_t>(direction) - 1;  // Right 1, Left -1
}
constexpr FlowDirection flipped(FlowDirection direction) {
    return static_cast<FlowDirection>(static_cast<uint8_t>(direction) ^ 1);
}

// Whether a cell whose content was just read is free. Reads have no side effects, so a cell
// read once serves every question about it until something writes it; a cell holding
// material is occupied without asking the tiles.
template <MaterialAccess Access>
[[gnu::always_inline]] inline bool is_free(Access& access, int64_t wx, int64_t wy,
                                           OptionalMaterial content) {
    return !content.has_value() && !access.is_occupied(wx, wy);
}

// Whether a liquid over a free cell stays where it is this update rather than falling: one
// time in eight. Draws a 64-bit number.
template <MaterialAccess Access>
[[gnu::always_inline]] inline bool falling_liquid_stays(Access& access) {
    return top_bits(access.rng().next_u64(), 3) == 0;
}

// Where a liquid at the own cell whose cell below is not free moves: sideways on its flow side
// (water on a liquid surface two cells at a time), else it turns round. Acid looks sideways
// only on every third tick. Puts out a fire beside it. `below` is what the cell below holds.
template <MaterialAccess Access>
[[gnu::always_inline]] inline std::optional<LiquidTarget> liquid_target_beside(
    Access& access, FlowDirection direction, uint64_t x, uint64_t y, bool acid, uint32_t tick,
    OptionalMaterial below) {
    const WorldMaterialPosition own = world_cell(access.chunk_origin(), x, y);
    if (acid && tick % 3 != 0) return std::nullopt;

    const int8_t step = static_cast<int8_t>(side_step(direction));
    const int64_t side_x = own.x + step;
    const int64_t far_x = own.x + 2 * step;
    OptionalMaterial side = access.get_material(side_x, own.y);
    if (holds_fire(side)) {
        access.take_material_at(side_x, own.y);
        side = OptionalMaterial::none();
    }

    const bool side_free = is_free(access, side_x, own.y, side);
    if (side_free && !acid && holds_liquid(below)) {
        const bool far_below_free = !access.is_occupied(far_x, own.y + 1);
        if (!far_below_free && !access.is_occupied(far_x, own.y)) {
            return LiquidTarget{direction, static_cast<int8_t>(2 * step), 0};
        }
        if (far_below_free) return LiquidTarget{direction, static_cast<int8_t>(2 * step), 1};
    }

    const bool side_below_free = !access.is_occupied(side_x, own.y + 1);
    if (side_free || side_below_free) {
        return LiquidTarget{direction, step, static_cast<int8_t>(side_below_free)};
    }

    const FlowDirection turned = flipped(direction);
    const int64_t other_x = own.x + side_step(turned);
    if (!access.is_occupied(other_x, own.y) || !access.is_occupied(other_x, own.y + 1)) {
        return LiquidTarget{turned, 0, 0};
    }
    return std::nullopt;
}

// Where a liquid at the own cell moves: down when it can (staying put one time in eight),
// else as `liquid_target_beside` says. `below` is what the cell below holds now (both callers
// have just read it).
template <MaterialAccess Access>
[[gnu::always_inline]] inline std::optional<LiquidTarget> liquid_target(
    Access& access, FlowDirection direction, uint64_t x, uint64_t y, bool acid, uint32_t tick,
    OptionalMaterial below) {
    const WorldMaterialPosition own = world_cell(access.chunk_origin(), x, y);
    if (is_free(access, own.x, own.y + 1, below)) {
        return LiquidTarget{direction, 0, static_cast<int8_t>(!falling_liquid_stays(access))};
    }
    return liquid_target_beside(access, direction, x, y, acid, tick, below);
}

// Rewrites the own cell as `liquid` with the target's direction and moves it there. The own
// cell still holds the liquid: the search for a target writes only other cells.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void move_liquid(Access& access, uint64_t x, uint64_t y,
                                               MaterialTag liquid, const LiquidTarget& target) {
    set_material_here_and_step<true>(access, x, y,
                                     Material{liquid, static_cast<uint8_t>(target.direction), 0},
                                     target.dx, target.dy);
}

// Water: puts out a fire below, then flows.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void update_water(Access& access, uint64_t x, uint64_t y, FlowDirection direction,
                  uint32_t tick) {
    const WorldMaterialPosition own = world_cell(access.chunk_origin(), x, y);
    OptionalMaterial below = access.get_material(own.x, own.y + 1);
    if (holds_fire(below)) {
        access.take_material_at(own.x, own.y + 1);
        below = OptionalMaterial::none();
    }
    // Falling, water's commonest move, is taken apart from the others: its step is known
    // here, so the move is worked out for it alone.
    if (is_free(access, own.x, own.y + 1, below)) {
        if (falling_liquid_stays(access)) {
            move_liquid(access, x, y, MaterialTag::Water, LiquidTarget{direction, 0, 0});
        } else {
            move_liquid(access, x, y, MaterialTag::Water, LiquidTarget{direction, 0, 1});
        }
        return;
    }
    const std::optional<LiquidTarget> target =
        liquid_target_beside(access, direction, x, y, false, tick, below);
    if (!target) {
        access.mark_updated_here(x, y);
        return;
    }
    move_liquid(access, x, y, MaterialTag::Water, *target);
}

// Acid: now and then dissolves what lies below it (and itself with it): wood and stone blocks
// are masked, so they dissolve cell by cell; other blocks are removed. Otherwise it flows.
// Resting acid only keeps its region active: it stays NotUpdatedYet.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void update_acid(Access& access, uint64_t x, uint64_t y, FlowDirection direction,
                 uint32_t tick) {
    const WorldMaterialPosition own = world_cell(access.chunk_origin(), x, y);
    const OptionalMaterial below = access.get_material(own.x, own.y + 1);
    const uint32_t draw = access.rng().next_u32();
    if ((draw & 0xFFu) <= 1 && access.is_occupied(own.x, own.y + 1) &&
        !holds(below, MaterialTag::Acid)) {
        access.take_material_at(own.x, own.y + 1);
        access.take_material_here(x, y);
        const uint8_t kind = access.tile_kind_at(own.x, own.y + 1);
        if (kind == static_cast<uint8_t>(TileKind::Wood) ||
            kind == static_cast<uint8_t>(TileKind::Stone)) {
            access.mask_tile_at(own.x, own.y + 1);
        } else {
            access.remove_tile_at(own.x, own.y + 1);
        }
        return;
    }
    const std::optional<LiquidTarget> target =
        liquid_target(access, direction, x, y, true, tick, below);
    if (!target) {
        access.mark_dirty(x, y);
        return;
    }
    move_liquid(access, x, y, MaterialTag::Acid, *target);
}

}  // namespace duskmire::rules
