#pragma once

#include <array>
#include <cstdint>

#include "engine/material.h"

namespace duskmire {

// How much each material darkens a light cell, by material tag. Gases and burning materials
// weigh nothing: they never block light.
inline constexpr std::array<uint64_t, MATERIAL_TAG_COUNT> FULLNESS_WEIGHT = {
    1,  // Sand1
    1,  // Sand2
    1,  // Sand3
    1,  // Dirt1
    1,  // Dirt2
    1,  // Dirt3
    1,  // Water
    1,  // Stone
    0,  // Methane
    1,  // Acid
    0,  // Fire
    0,  // FireSpark
    1,  // MaskKeep
    1,  // FlammableMaskKeep
    0,  // Smoke
};

// Light (red, green, blue) that one burning cell adds to its light cell.
inline constexpr std::array<int32_t, 3> FIRE_LIGHT = {255, 119, 0};

// Fire and sparks emit light.
constexpr bool is_burning(uint8_t tag) {
    return tag == static_cast<uint8_t>(MaterialTag::Fire) ||
           tag == static_cast<uint8_t>(MaterialTag::FireSpark);
}

// One light cell of a fullness grid: what the material cells it covers add up to.
struct FullnessCell {
    // Sum of the weights of the covered cells' materials; wraps, a removal adds the negated
    // weight.
    uint64_t count = 0;
    // Light of the covered burning cells: red, green, blue. Blue never changes but is kept so
    // the light reads like any other colour.
    std::array<int32_t, 3> light = {0, 0, 0};

    friend constexpr bool operator==(const FullnessCell&, const FullnessCell&) = default;
};

// Applies one material cell's change to the light cell that `cell_at()` gives; `cell_at` is
// asked only when the change writes the light cell (it checks the index). Only the material
// tags count: a cell that keeps its material but changes its payload (a fire burning down)
// changes nothing. Fire light has no blue, so blue is never written.
// Runs under every cell write of the material step: always inline, so the lambda and the
// change stay in registers.
template <class CellAt>
[[gnu::always_inline]] constexpr void apply_material_change(CellAt&& cell_at,
                                                            const MaterialChange& change) {
    const OptionalMaterial& old_material = change.old_material;
    const OptionalMaterial& new_material = change.new_material;
    if (!old_material.has_value() && !new_material.has_value()) return;

    if (!new_material.has_value()) {  // emptied
        FullnessCell& cell = cell_at();
        cell.count += -FULLNESS_WEIGHT[old_material.tag];
        if (is_burning(old_material.tag)) {
            cell.light[0] -= FIRE_LIGHT[0];
            cell.light[1] -= FIRE_LIGHT[1];
        }
        return;
    }
    if (!old_material.has_value()) {  // filled
        FullnessCell& cell = cell_at();
        cell.count += FULLNESS_WEIGHT[new_material.tag];
        if (is_burning(new_material.tag)) {
            cell.light[0] += FIRE_LIGHT[0];
            cell.light[1] += FIRE_LIGHT[1];
        }
        return;
    }
    // replaced
    const uint64_t delta = FULLNESS_WEIGHT[new_material.tag] - FULLNESS_WEIGHT[old_material.tag];
    if (delta != 0) cell_at().count += delta;
    const bool was_burning = is_burning(old_material.tag);
    const bool burns = is_burning(new_material.tag);
    if (was_burning != burns) {
        FullnessCell& cell = cell_at();
        const int32_t sign = burns ? 1 : -1;
        cell.light[0] += sign * FIRE_LIGHT[0];
        cell.light[1] += sign * FIRE_LIGHT[1];
    }
}

// The change rule on one light cell.
constexpr void apply_material_change(FullnessCell& cell, const MaterialChange& change) {
    apply_material_change([&cell]() -> FullnessCell& { return cell; }, change);
}

}  // namespace duskmire
