#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "engine/material.h"
#include "engine/random_draws.h"
#include "platform/fatal.h"

namespace duskmire {

// What a caller asks for when it creates material; `to_material` picks the concrete material.
enum class MaterialKind : uint8_t {
    Sand = 0,
    Dirt = 1,
    Water = 2,
    Stone = 3,
    Methane = 4,
    Smoke = 5,
    FireSpark = 6,
    Acid = 7,
    Fire = 8,
    FlammableMaskKeep = 9,
    MaskKeep = 10,
};

namespace material_kind_detail {
// 60 % / 35 % / 5 % split of a unit draw.
inline uint8_t pick_by_weight(double v, uint8_t common, uint8_t middle, uint8_t rare) {
    if (v < 0.6) return common;
    if (v < 0.95) return middle;
    return rare;
}
template <class Rng>
FlowDirection draw_flow(Rng& rng) {
    return draw_coin(rng) ? FlowDirection::Right : FlowDirection::Left;
}
}  // namespace material_kind_detail

// The concrete material for a kind. Stone, Methane and the masks draw nothing, Sand draws one
// or more 32-bit numbers, every other kind one 64-bit number. Rng is the world's or a region
// task's ChaCha12 generator.
template <class Rng>
Material to_material(MaterialKind kind, Rng& rng) {
    using material_kind_detail::pick_by_weight;
    switch (kind) {
        case MaterialKind::Sand:
            return Material::plain(static_cast<MaterialTag>(
                static_cast<uint8_t>(MaterialTag::Sand1) + draw_choice_of_three(rng)));
        case MaterialKind::Dirt: {
            const double v = draw_unit_double(rng);
            if (v < 0.6) return Material::plain(MaterialTag::Dirt1);
            if (v < 0.95) return Material::plain(MaterialTag::Dirt2);
            return Material::plain(MaterialTag::Dirt3);
        }
        case MaterialKind::Water: return Material::water({material_kind_detail::draw_flow(rng)});
        case MaterialKind::Stone: return Material::plain(MaterialTag::Stone);
        case MaterialKind::Methane: return Material::methane({0});
        case MaterialKind::Smoke:
            return Material::smoke({0}, pick_by_weight(draw_unit_double(rng), 100, 60, 30));
        case MaterialKind::FireSpark: {
            const double v = draw_unit_double(rng);
            if (v < 0.6) return Material::fire_spark({0}, 30);
            if (v < 0.95) return Material::fire_spark({0}, 15);
            return Material::smoke({0}, 5);
        }
        case MaterialKind::Acid: return Material::acid({material_kind_detail::draw_flow(rng)});
        case MaterialKind::Fire:
            return Material::fire({pick_by_weight(draw_unit_double(rng), 100, 60, 30), 40});
        case MaterialKind::FlammableMaskKeep:
            return Material::plain(MaterialTag::FlammableMaskKeep);
        case MaterialKind::MaskKeep: return Material::plain(MaterialTag::MaskKeep);
    }
    fatal("invalid material kind " + std::to_string(static_cast<int>(kind)));
}

std::string to_string(MaterialKind kind);
std::ostream& operator<<(std::ostream& out, MaterialKind kind);

}  // namespace duskmire
