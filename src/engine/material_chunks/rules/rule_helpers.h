#pragma once

#include <cstdint>

#include "engine/material.h"
#include "engine/positions.h"

namespace duskmire::rules {

// Small shared pieces of the cell rules.

// True when the optional material is present and carries `tag`.
constexpr bool holds(OptionalMaterial material, MaterialTag tag) {
    return material.tag == static_cast<uint8_t>(tag);
}
constexpr bool holds_fire(OptionalMaterial material) {
    return holds(material, MaterialTag::Fire) || holds(material, MaterialTag::FireSpark);
}
constexpr bool holds_liquid(OptionalMaterial material) {
    return holds(material, MaterialTag::Water) || holds(material, MaterialTag::Acid);
}

// The world cell of the rule's own (chunk-local) cell.
constexpr WorldMaterialPosition world_cell(WorldMaterialPosition origin, uint64_t x, uint64_t y) {
    return {origin.x + static_cast<int64_t>(x), origin.y + static_cast<int64_t>(y)};
}

// `set_material_here` of the own cell as `material` while it still holds a material of the same
// tag (the rule's own, untouched since the scan read it): an access that knows such a write
// changes nothing its listeners track skips the reports.
template <class Access>
[[gnu::always_inline]] inline void rewrite_material_here(Access& access, uint64_t x, uint64_t y,
                                                         Material material) {
    if constexpr (requires { access.rewrite_material_here(x, y, material); }) {
        access.rewrite_material_here(x, y, material);
    } else {
        access.set_material_here(x, y, material);
    }
}

// Rewrites the own cell as `material` and moves it to world cell `target`, unless `stays`
// (the target is the own cell): `set_material_here`, then `swap_here_with`. The step's accesses
// do both in one pass over the two cells.
// With `kOwnUntouched`, the caller knows that the own cell still holds a material of
// `material`'s tag (see `rewrite_material_here`).
template <bool kOwnUntouched = false, class Access>
[[gnu::always_inline]] inline void set_material_here_and_move_unless(
    Access& access, uint64_t x, uint64_t y, Material material,
    const WorldMaterialPosition& target, bool stays) {
    if (stays) {
        if constexpr (kOwnUntouched) {
            rewrite_material_here(access, x, y, material);
        } else {
            access.set_material_here(x, y, material);
        }
    } else if constexpr (kOwnUntouched && requires {
                             access.rewrite_material_here_and_swap(x, y, material, target.x,
                                                                   target.y);
                         }) {
        access.rewrite_material_here_and_swap(x, y, material, target.x, target.y);
    } else if constexpr (requires {
                             access.set_material_here_and_swap(x, y, material, target.x, target.y);
                         }) {
        access.set_material_here_and_swap(x, y, material, target.x, target.y);
    } else {
        access.set_material_here(x, y, material);
        access.swap_here_with(x, y, target.x, target.y);
    }
}

// The same with the target given as a step (dx, dy) from the own cell, (0, 0) for the own cell.
template <bool kOwnUntouched = false, class Access>
[[gnu::always_inline]] inline void set_material_here_and_step(Access& access, uint64_t x,
                                                              uint64_t y, Material material,
                                                              int64_t dx, int64_t dy) {
    const WorldMaterialPosition own = world_cell(access.chunk_origin(), x, y);
    set_material_here_and_move_unless<kOwnUntouched>(access, x, y, material,
                                                     {own.x + dx, own.y + dy}, (dx | dy) == 0);
}

// The top `bits` bits of a 64-bit draw.
constexpr uint64_t top_bits(uint64_t draw, int bits) { return draw >> (64 - bits); }

}  // namespace duskmire::rules
