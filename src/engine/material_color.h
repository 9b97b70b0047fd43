#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/material.h"

namespace duskmire {

// Packs red, green, blue, alpha in memory order: alpha << 24 | blue << 16 | green << 8 | red.
constexpr uint32_t rgba_word(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(blue) << 16 |
           static_cast<uint32_t>(green) << 8 | red;
}

namespace material_color_detail {

constexpr uint32_t kFireRed = rgba_word(252, 44, 3, 255);
constexpr uint32_t kFireOrange = rgba_word(252, 140, 3, 255);
constexpr uint32_t kFireAmber = rgba_word(250, 111, 30, 255);
constexpr uint32_t kFireYellow = rgba_word(255, 217, 28, 255);

// Fire flickers through bands of its remaining life.
constexpr uint32_t fire_color(uint8_t life_left) {
    if (life_left <= 20) return kFireRed;
    if (life_left <= 30) return kFireOrange;
    if (life_left <= 40) return kFireAmber;
    if (life_left <= 50) return kFireRed;
    if (life_left <= 60) return kFireOrange;
    if (life_left <= 70) return kFireYellow;
    if (life_left <= 80) return kFireRed;
    if (life_left <= 90) return kFireOrange;
    return kFireYellow;
}

// A spark flickers as its life steps down.
constexpr uint32_t spark_color(uint8_t life) {
    const uint8_t green = life % 3 == 0 ? 150 : (life % 2 == 1 ? 255 : 50);
    return rgba_word(255, green, 0, 255);
}

// Smoke greys and fades with its life, computed in single precision.
inline uint8_t scaled_channel(uint8_t life, float factor) {
    const float value = std::min(255.0f, std::max(0.0f, static_cast<float>(life) * factor));
    return static_cast<uint8_t>(value);
}
inline uint32_t smoke_color(uint8_t life) {
    const uint8_t grey = scaled_channel(life, 1.8f);
    return rgba_word(grey, grey, grey, scaled_channel(life, 2.55f));
}

}  // namespace material_color_detail

// The colour the material layer draws for a material, as an RGBA word (see rgba_word).
inline uint32_t material_color(const Material& material) {
    using namespace material_color_detail;
    switch (material.tag) {
        case MaterialTag::Sand1: return rgba_word(221, 213, 128, 255);
        case MaterialTag::Sand2: return rgba_word(224, 216, 139, 255);
        case MaterialTag::Sand3: return rgba_word(219, 211, 123, 255);
        case MaterialTag::Dirt1: return rgba_word(122, 72, 65, 255);
        case MaterialTag::Dirt2: return rgba_word(143, 86, 78, 255);
        case MaterialTag::Dirt3: return rgba_word(77, 43, 50, 255);
        case MaterialTag::Water: return rgba_word(11, 107, 135, 200);
        case MaterialTag::Stone: return rgba_word(86, 101, 113, 255);
        case MaterialTag::Methane: return rgba_word(102, 200, 153, 80);
        case MaterialTag::Acid: return rgba_word(102, 200, 103, 255);
        case MaterialTag::Fire: return fire_color(material.fire().life_left);
        case MaterialTag::FireSpark: return spark_color(material.life());
        case MaterialTag::MaskKeep:
        case MaterialTag::FlammableMaskKeep: return rgba_word(0, 0, 255, 255);
        case MaterialTag::Smoke: return smoke_color(material.life());
    }
    return 0;  // no colour for a tag outside the fifteen
}

}  // namespace duskmire
