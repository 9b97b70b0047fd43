#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/material.h"
#include "engine/material_chunks/rules/gas_rules.h"
#include "engine/material_chunks/rules/material_access.h"
#include "engine/material_chunks/rules/rule_helpers.h"
#include "engine/material_kind.h"
#include "engine/random_draws.h"
#include "engine/tile.h"

namespace duskmire::rules {

// 0 to 39 from a unit draw: the random part of a new fire's life.
constexpr uint8_t fire_life_spread(double v) {
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, v * 40.0)));
}

// Sets a cell alight as a fire of life `base` plus 0 to 39 (modulo 256) that spreads once its
// life is below `spread_at`.
template <MaterialAccess Access>
[[gnu::noinline]] void ignite(Access& access, int64_t x, int64_t y, uint8_t base,
                              uint8_t spread_at) {
    const uint8_t spread = fire_life_spread(draw_unit_double(access.rng()));
    access.set_material_at(x, y, Material::fire({static_cast<uint8_t>(base + spread), spread_at}));
}

// One neighbour of `spread_fire`: methane becomes a fire that spreads at once, a wood mask
// cell a longer fire that spreads later, and a wood block is masked so that its cells can
// catch.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void spread_fire_to(Access& access, int64_t x, int64_t y) {
    const OptionalMaterial material = access.get_material(x, y);
    if (holds(material, MaterialTag::Methane)) {
        ignite(access, x, y, 50, 100);
    } else if (holds(material, MaterialTag::FlammableMaskKeep)) {
        ignite(access, x, y, 100, 70);
    }
    if (access.tile_kind_at(x, y) == static_cast<uint8_t>(TileKind::Wood)) {
        access.mask_tile_at(x, y);
    }
}

// Sets the four neighbours of a world cell alight, in the order below, left, right, above.
// Written out rather than looped, so that each neighbour is a fixed step from the centre, and
// inlined into the fire, spark and smoke rules, whose frames it shares: its own call's entry
// and exit were a sixth of its instructions.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void spread_fire(Access& access, WorldMaterialPosition center) {
    spread_fire_to(access, center.x, center.y + 1);
    spread_fire_to(access, center.x - 1, center.y);
    spread_fire_to(access, center.x + 1, center.y);
    spread_fire_to(access, center.x, center.y - 1);
}

// Fire: burns down by one per update; once its life (before the decrement) is below its
// spread mark it sets its neighbours alight and, on every third life step, sends a spark or
// smoke into a free cell above.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void update_fire(Access& access, uint64_t x, uint64_t y,
                                               uint8_t life_left, uint8_t spread_at) {
    if (life_left == 1) {
        access.take_material_here(x, y);
        return;
    }
    // Nothing has touched the own cell yet: it still holds this fire.
    rewrite_material_here(access, x, y,
                          Material::fire({static_cast<uint8_t>(life_left - 1), spread_at}));
    if (life_left >= spread_at) return;

    const WorldMaterialPosition own = world_cell(access.chunk_origin(), x, y);
    spread_fire(access, own);
    if (life_left % 3 == 0 && !access.is_occupied(own.x, own.y - 1)) {
        const bool spark = top_bits(access.rng().next_u64(), 2) == 0;
        const MaterialKind kind = spark ? MaterialKind::FireSpark : MaterialKind::Smoke;
        access.set_material_at(own.x, own.y - 1, to_material(kind, access.rng()));
    }
}

// The life count of sparks and smoke steps down on every third tick.
constexpr uint8_t aged_life(uint8_t life, uint32_t tick) {
    return tick % 3 == 0 ? static_cast<uint8_t>(life - 1) : life;
}

// Spark: ignites its neighbours and now and then rises two cells; at the end of its life it
// turns into smoke.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void update_fire_spark(Access& access, uint64_t x, uint64_t y,
                                                     int8_t direction, uint8_t life,
                                                     uint32_t tick) {
    const uint8_t aged = aged_life(life, tick);
    if (aged == 1) {
        access.set_material_here(x, y, to_material(MaterialKind::Smoke, access.rng()));
        return;
    }
    spread_fire(access, world_cell(access.chunk_origin(), x, y));
    const auto move = [&] [[gnu::always_inline]] (int8_t turned, int64_t dx, int64_t dy) {
        set_material_here_and_step(access, x, y, Material::fire_spark({turned}, aged), dx, dy);
    };
    if (top_bits(access.rng().next_u64(), 4) == 0xF &&
        move_gas(access, direction, x, y, tick, 2, move)) {
        return;
    }
    access.set_material_here(x, y, Material::fire_spark({direction}, aged));
}

// Smoke above this life (after ageing) is fresh and hot: it ignites its neighbours and rises
// two cells at a time.
constexpr bool smoke_is_hot(uint8_t aged) { return aged > 85; }

// Smoke moves in about three updates of sixteen: the draw after any lighting.
template <class Rng>
[[gnu::always_inline]] inline bool smoke_moves(Rng& rng) {
    return top_bits(rng.next_u64(), 4) >= 13;
}

// Smoke that has aged to `aged` (not 1), set its neighbours alight if it is hot and drawn
// whether it moves: it rises or turns round, or it stays and rewrites itself.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void settle_smoke(Access& access, uint64_t x, uint64_t y,
                                                int8_t direction, uint8_t aged, uint32_t tick,
                                                bool moves) {
    const bool hot = smoke_is_hot(aged);
    const auto move = [&] [[gnu::always_inline]] (int8_t turned, int64_t dx, int64_t dy) {
        set_material_here_and_step(access, x, y, Material::smoke({turned}, aged), dx, dy);
    };
    if (moves && move_gas(access, direction, x, y, tick, hot ? 2 : 1, move)) return;
    if (hot) {
        // Masking a wood block beside it may have filled the own cell.
        access.set_material_here(x, y, Material::smoke({direction}, aged));
    } else {
        rewrite_material_here(access, x, y, Material::smoke({direction}, aged));
    }
}

// Smoke: fades out; while fresh and hot it still ignites its neighbours and rises two cells
// at a time.
template <MaterialAccess Access>
[[gnu::always_inline]] inline void update_smoke(Access& access, uint64_t x, uint64_t y,
                                                int8_t direction, uint8_t life, uint32_t tick) {
    const uint8_t aged = aged_life(life, tick);
    if (aged == 1) {
        access.take_material_here(x, y);
        return;
    }
    if (smoke_is_hot(aged)) spread_fire(access, world_cell(access.chunk_origin(), x, y));
    settle_smoke(access, x, y, direction, aged, tick, smoke_moves(access.rng()));
}

}  // namespace duskmire::rules
