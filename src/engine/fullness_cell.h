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

namespace fullness_detail {
// The rule's two tables by tag, with the tag of no material (15) weighing nothing and not
// burning, so that an emptied or filled cell is a replacement by or of nothing.
constexpr std::array<uint64_t, 16> weights_with_none() {
    std::array<uint64_t, 16> weights{};
    for (uint8_t tag = 0; tag < MATERIAL_TAG_COUNT; ++tag) weights[tag] = FULLNESS_WEIGHT[tag];
    return weights;
}
constexpr std::array<int32_t, 16> burning_with_none() {
    std::array<int32_t, 16> burning{};
    for (uint8_t tag = 0; tag < MATERIAL_TAG_COUNT; ++tag) burning[tag] = is_burning(tag) ? 1 : 0;
    return burning;
}
inline constexpr std::array<uint64_t, 16> WEIGHT = weights_with_none();
inline constexpr std::array<int32_t, 16> BURNING = burning_with_none();

// What one cell's change from `old_tag` to `new_tag` does to its light cell: `count` moves by
// the difference of the weights (wrapping), `light` by `burning_delta` times `FIRE_LIGHT`.
// A cell that is filled or emptied always writes its light cell's count, if only by 0.
struct TagChange {
    uint64_t weight_delta;
    int32_t burning_delta;
    bool writes;
};
[[gnu::always_inline]] constexpr TagChange tag_change(uint8_t old_tag, uint8_t new_tag) {
    const uint64_t weight_delta = WEIGHT[new_tag & 15] - WEIGHT[old_tag & 15];
    const int32_t burning_delta = BURNING[new_tag & 15] - BURNING[old_tag & 15];
    const bool fills_or_empties = (old_tag == NO_MATERIAL_TAG) != (new_tag == NO_MATERIAL_TAG);
    return {weight_delta, burning_delta,
            weight_delta != 0 || burning_delta != 0 || fills_or_empties};
}
// Fire light has no blue, so blue is never written.
[[gnu::always_inline]] constexpr void add(FullnessCell& cell, uint64_t weight_delta,
                                          int32_t burning_delta) {
    cell.count += weight_delta;
    if (burning_delta != 0) {
        cell.light[0] += burning_delta * FIRE_LIGHT[0];
        cell.light[1] += burning_delta * FIRE_LIGHT[1];
    }
}
}  // namespace fullness_detail

// Applies one material cell's change, given by the old and the new tag (`NO_MATERIAL_TAG` for
// none), to the light cell that `cell_at()` gives; `cell_at` is asked only when the change
// writes the light cell (it checks the index). `count` moves by the difference of the weights
// (wrapping), `light` by `FIRE_LIGHT` when the cell starts or stops burning. Only the tags
// count: a cell that keeps its material but changes its payload (a fire burning down) changes
// nothing. Fire light has no blue, so blue is never written.
// Runs under every cell write of the material step: always inline, so the lambda and the
// tags stay in registers.
template <class CellAt>
[[gnu::always_inline]] constexpr void apply_tag_change(CellAt&& cell_at, uint8_t old_tag,
                                                       uint8_t new_tag) {
    const fullness_detail::TagChange change = fullness_detail::tag_change(old_tag, new_tag);
    if (!change.writes) return;
    fullness_detail::add(cell_at(), change.weight_delta, change.burning_delta);
}

// Two material cells in different light cells exchanged their contents: `tag_a` left cell a
// for cell b and `tag_b` left b for a. The same as the rule for a (from `tag_a` to `tag_b`),
// then for b (back), with the differences worked out once; `cell_at_a` and `cell_at_b` are
// asked in that order, and only when the change writes.
template <class CellAtA, class CellAtB>
[[gnu::always_inline]] constexpr void apply_tag_swap(CellAtA&& cell_at_a, CellAtB&& cell_at_b,
                                                     uint8_t tag_a, uint8_t tag_b) {
    const fullness_detail::TagChange change = fullness_detail::tag_change(tag_a, tag_b);
    if (!change.writes) return;
    fullness_detail::add(cell_at_a(), change.weight_delta, change.burning_delta);
    fullness_detail::add(cell_at_b(), -change.weight_delta, -change.burning_delta);
}

// The same for a change as the listeners receive it.
template <class CellAt>
[[gnu::always_inline]] constexpr void apply_material_change(CellAt&& cell_at,
                                                            const MaterialChange& change) {
    apply_tag_change(cell_at, change.old_material.tag, change.new_material.tag);
}

// The change rule on one light cell.
constexpr void apply_material_change(FullnessCell& cell, const MaterialChange& change) {
    apply_material_change([&cell]() -> FullnessCell& { return cell; }, change);
}

}  // namespace duskmire
