#pragma once

#include <cstdint>

#include "engine/material.h"
#include "engine/material_chunks/rules/fire_rules.h"
#include "engine/material_chunks/rules/gas_rules.h"
#include "engine/material_chunks/rules/granular_rules.h"
#include "engine/material_chunks/rules/liquid_rules.h"
#include "engine/material_record.h"

namespace duskmire {

// The dispatch from a cell that the region scan found not yet updated to its material's rule,
// with the cell access that suits the cell. Runs on the pool thread of the cell's region task.

// Whether the access can hand out an own-chunk access (the step's can).
template <class Access>
concept HasOwnChunkCells = requires(Access& access) { access.own_chunk_cells(); };

// The rules that `run_with_suited_access` runs, as types whose `run` takes any cell access.
// The rules are inlined into their runner (and water's into the scan's loop for water,
// `scan_own_water`), except methane's, which stays a call of its own.
struct WaterRule {
    template <class Cells>
    [[gnu::always_inline]] static void run(Cells& cells, uint64_t x, uint64_t y,
                                           FlowDirection flow, uint32_t tick) {
        rules::update_water(cells, x, y, flow, tick);
    }
};
struct AcidRule {
    template <class Cells>
    [[gnu::always_inline]] static void run(Cells& cells, uint64_t x, uint64_t y,
                                           FlowDirection flow, uint32_t tick) {
        rules::update_acid(cells, x, y, flow, tick);
    }
};
struct MethaneRule {
    template <class Cells>
    static void run(Cells& cells, uint64_t x, uint64_t y, int8_t direction, uint32_t tick) {
        rules::update_methane(cells, x, y, direction, tick);
    }
};

// Fire, sparks and smoke take their payload from the cell.
struct FireRule {
    template <class Cells>
    [[gnu::always_inline]] static void run(Cells& cells, uint64_t x, uint64_t y, Cell cell,
                                           uint32_t) {
        rules::update_fire(cells, x, y, cell_byte1(cell), cell_byte2(cell));
    }
};
struct FireSparkRule {
    template <class Cells>
    [[gnu::always_inline]] static void run(Cells& cells, uint64_t x, uint64_t y, Cell cell,
                                           uint32_t tick) {
        rules::update_fire_spark(cells, x, y, static_cast<int8_t>(cell_byte1(cell)),
                                 cell_byte2(cell), tick);
    }
};
struct SmokeRule {
    template <class Cells>
    [[gnu::always_inline]] static void run(Cells& cells, uint64_t x, uint64_t y, Cell cell,
                                           uint32_t tick) {
        rules::update_smoke(cells, x, y, static_cast<int8_t>(cell_byte1(cell)), cell_byte2(cell),
                            tick);
    }
};

// A rule through the access itself, for the few cells near a chunk's edge: kept apart from the
// own-chunk version, so that the busy one's code stays compact.
template <class Rule, class Access, class Payload>
[[gnu::noinline]] void run_near_edge(Access& access, uint64_t x, uint64_t y, Payload payload,
                                     uint32_t tick) {
    Rule::run(access, x, y, payload, tick);
}

// Runs `Rule` with the cell access that suits own cell (x, y): when everything the rule
// reaches lies in the own chunk, which holds for most cells, one that resolves no chunk and
// checks no index; else the access itself. `in_own_chunk` says that the scan has found this so
// for the cells of its row around the cell. It runs the liquids, fire and sparks, and methane
// and smoke where `update_own_methane` and `update_own_cooled_smoke` do not serve; each copy is
// out of line, so that the dispatch stays a switch of calls.
template <class Rule, class Access, class Payload>
[[gnu::noinline]] void run_with_suited_access(Access& access, uint64_t x, uint64_t y,
                                              Payload payload, uint32_t tick, bool in_own_chunk) {
    if constexpr (HasOwnChunkCells<Access>) {
        if (in_own_chunk || access.reaches_only_own_chunk(x, y)) [[likely]] {
            auto own = access.own_chunk_cells();
            Rule::run(own, x, y, payload, tick);
            return;
        }
    }
    run_near_edge<Rule>(access, x, y, payload, tick);
}

// Methane's rise with the own-chunk access, out of line.
template <class Access>
[[gnu::noinline]] void rise_methane_in_own_chunk(Access& access, uint64_t x, uint64_t y,
                                                 int8_t direction, uint32_t tick) {
    auto own = access.own_chunk_cells();
    rules::rise_methane(own, x, y, direction, tick);
}

// Methane with the own-chunk access, where the generator has the draw at hand. Three updates in
// four only rewrite the cell: that runs here, with no call; the rise is a call. Returns true
// when it only rewrote the cell.
template <class Access>
[[gnu::always_inline]] inline bool update_own_methane(Access& access, uint64_t x, uint64_t y,
                                                      int8_t direction, uint32_t tick) {
    if (rules::methane_rises(access.rng())) {
        rise_methane_in_own_chunk(access, x, y, direction, tick);
        return false;
    }
    auto own = access.own_chunk_cells();
    rules::rest_methane(own, x, y, direction);
    return true;
}

// Smoke that moves, with the own-chunk access, out of line: its draw is made.
template <class Access>
[[gnu::noinline]] void move_smoke_in_own_chunk(Access& access, uint64_t x, uint64_t y,
                                               int8_t direction, uint8_t aged, uint32_t tick) {
    auto own = access.own_chunk_cells();
    rules::settle_smoke(own, x, y, direction, aged, tick, true);
}

// Smoke that has cooled and does not vanish (aged to `aged`), with the own-chunk access, where
// the generator has the draw at hand. It only rewrites itself in most updates: that runs here,
// with no call; a move is a call. Returns true when it only rewrote the cell.
template <class Access>
[[gnu::always_inline]] inline bool update_own_cooled_smoke(Access& access, uint64_t x,
                                                           uint64_t y, int8_t direction,
                                                           uint8_t aged, uint32_t tick) {
    if (rules::smoke_moves(access.rng())) {
        move_smoke_in_own_chunk(access, x, y, direction, aged, tick);
        return false;
    }
    auto own = access.own_chunk_cells();
    rules::rewrite_material_here(own, x, y, Material::smoke({direction}, aged));
    return true;
}

// Sand and dirt, out of line: no benchmark scene holds them, and inlined they would crowd the
// scan's registers.
template <class Access>
[[gnu::noinline]] void run_granular(Access& access, uint64_t x, uint64_t y) {
    rules::update_granular(access, x, y);
}

constexpr FlowDirection flow_of(Cell cell) {
    return cell_byte1(cell) != 0 ? FlowDirection::Right : FlowDirection::Left;
}

// Runs `Rule` for own cell (x, y): with `kInOwnChunk`, every cell the rule may reach is known to
// lie in the own chunk; without, none of the scan's cells near the chunk's edges has its reach
// there (see `reaches_only_own_chunk`), and the rule runs through the access itself.
template <class Rule, bool kInOwnChunk, class Access, class Payload>
[[gnu::always_inline]] inline void run_rule(Access& access, uint64_t x, uint64_t y,
                                            Payload payload, uint32_t tick) {
    if constexpr (kInOwnChunk) {
        run_with_suited_access<Rule>(access, x, y, payload, tick, true);
    } else {
        run_near_edge<Rule>(access, x, y, payload, tick);
    }
}

// Runs the rule of one cell that has not been updated this step: a switch of calls, one per
// material, so that the scan around it keeps its state in registers. `kInOwnChunk` as for
// `run_rule`. Returns true when the cell's update wrote no cell but its own (and ran no tile
// action): the scan then need not read the cells after it again.
template <bool kInOwnChunk, class Access>
[[gnu::always_inline]] inline bool update_cell(Access& access, uint64_t x, uint64_t y, Cell cell,
                                               uint32_t tick) {
    // The payload is read in the cases that use it, so that a cell pays only for its own.
    // Methane and smoke, the commonest cells of the gas scenes, are told apart before the
    // switch's jump.
    if (cell_tag(cell) == MaterialTag::Methane) {
        const auto direction = static_cast<int8_t>(cell_byte1(cell));
        if constexpr (kInOwnChunk && HasOwnChunkCells<Access>) {
            if (access.rng().has_buffered_u64()) [[likely]] {
                return update_own_methane(access, x, y, direction, tick);
            }
        }
        run_rule<MethaneRule, kInOwnChunk>(access, x, y, direction, tick);
        return false;
    }
    if (cell_tag(cell) == MaterialTag::Smoke) {
        if constexpr (kInOwnChunk && HasOwnChunkCells<Access>) {
            const uint8_t aged = rules::aged_life(cell_byte2(cell), tick);
            if (aged != 1 && !rules::smoke_is_hot(aged) && access.rng().has_buffered_u64())
                [[likely]] {
                const auto direction = static_cast<int8_t>(cell_byte1(cell));
                return update_own_cooled_smoke(access, x, y, direction, aged, tick);
            }
        }
        run_rule<SmokeRule, kInOwnChunk>(access, x, y, cell, tick);
        return false;
    }
    switch (cell_tag(cell)) {
        case MaterialTag::Methane:
        case MaterialTag::Smoke: break;
        case MaterialTag::Fire: run_rule<FireRule, kInOwnChunk>(access, x, y, cell, tick); break;
        case MaterialTag::Water:
            run_rule<WaterRule, kInOwnChunk>(access, x, y, flow_of(cell), tick);
            break;
        case MaterialTag::FireSpark:
            run_rule<FireSparkRule, kInOwnChunk>(access, x, y, cell, tick);
            break;
        case MaterialTag::Acid:
            run_rule<AcidRule, kInOwnChunk>(access, x, y, flow_of(cell), tick);
            break;
        case MaterialTag::Sand1:
        case MaterialTag::Sand2:
        case MaterialTag::Sand3:
        case MaterialTag::Dirt1:
        case MaterialTag::Dirt2:
        case MaterialTag::Dirt3: run_granular(access, x, y); break;
        case MaterialTag::Stone:
        case MaterialTag::MaskKeep:
        case MaterialTag::FlammableMaskKeep: return true;
    }
    return false;
}

}  // namespace duskmire
