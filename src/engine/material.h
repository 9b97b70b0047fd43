#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace duskmire {

// The fifteen materials a cell can hold. The value is byte 0 of the cell.
enum class MaterialTag : uint8_t {
    Sand1 = 0,
    Sand2 = 1,
    Sand3 = 2,
    Dirt1 = 3,
    Dirt2 = 4,
    Dirt3 = 5,
    Water = 6,
    Stone = 7,
    Methane = 8,
    Acid = 9,
    Fire = 10,
    FireSpark = 11,
    MaskKeep = 12,
    FlammableMaskKeep = 13,
    Smoke = 14,
};

inline constexpr uint8_t MATERIAL_TAG_COUNT = 15;
// Tag of "no material" wherever an optional material travels as three bytes. Never stored.
inline constexpr uint8_t NO_MATERIAL_TAG = 15;

enum class FlowDirection : uint8_t { Left = 0, Right = 1 };

// Payload of Water and Acid.
struct Liquid {
    FlowDirection flow_direction = FlowDirection::Left;
    friend bool operator==(const Liquid&, const Liquid&) = default;
};

// Payload of Methane, and the first half of FireSpark's and Smoke's. A gas looks to its
// right while `direction` is above 0.
struct Gas {
    int8_t direction = 0;
    friend bool operator==(const Gas&, const Gas&) = default;
};

// Payload of Fire: burns down by one per update; spreads while the value before the
// decrement is below `spread_at`.
struct Fire {
    uint8_t life_left = 0;
    uint8_t spread_at = 0;
    friend bool operator==(const Fire&, const Fire&) = default;
};

// A material as it sits in bytes 0 to 2 of a cell: the tag, then two payload bytes. Variants
// without payload ignore the payload bytes (writers may leave anything there), so equality
// compares only the bytes the tag gives a meaning.
struct Material {
    MaterialTag tag = MaterialTag::Sand1;
    uint8_t byte1 = 0;
    uint8_t byte2 = 0;

    static constexpr Material plain(MaterialTag tag) { return {tag, 0, 0}; }
    static constexpr Material water(Liquid liquid) {
        return liquid_material(MaterialTag::Water, liquid);
    }
    static constexpr Material acid(Liquid liquid) {
        return liquid_material(MaterialTag::Acid, liquid);
    }
    static constexpr Material methane(Gas gas) {
        return {MaterialTag::Methane, static_cast<uint8_t>(gas.direction), 0};
    }
    static constexpr Material fire(Fire fire) {
        return {MaterialTag::Fire, fire.life_left, fire.spread_at};
    }
    static constexpr Material fire_spark(Gas gas, uint8_t life) {
        return {MaterialTag::FireSpark, static_cast<uint8_t>(gas.direction), life};
    }
    static constexpr Material smoke(Gas gas, uint8_t life) {
        return {MaterialTag::Smoke, static_cast<uint8_t>(gas.direction), life};
    }

    // Payload views; meaningful only for the variants that carry that payload.
    constexpr Liquid liquid() const { return {static_cast<FlowDirection>(byte1 != 0 ? 1 : 0)}; }
    constexpr Gas gas() const { return {static_cast<int8_t>(byte1)}; }
    constexpr Fire fire() const { return {byte1, byte2}; }
    // Life count of FireSpark and Smoke.
    constexpr uint8_t life() const { return byte2; }

    // Number of payload bytes that carry meaning for this tag (0, 1 or 2).
    constexpr int payload_size() const { return payload_size_of(tag); }
    static constexpr int payload_size_of(MaterialTag tag) {
        switch (tag) {
            case MaterialTag::Water:
            case MaterialTag::Acid:
            case MaterialTag::Methane: return 1;
            case MaterialTag::Fire:
            case MaterialTag::FireSpark:
            case MaterialTag::Smoke: return 2;
            default: return 0;
        }
    }

    friend constexpr bool operator==(const Material& a, const Material& b) {
        if (a.tag != b.tag) return false;
        const int size = a.payload_size();
        return (size < 1 || a.byte1 == b.byte1) && (size < 2 || a.byte2 == b.byte2);
    }

private:
    static constexpr Material liquid_material(MaterialTag tag, Liquid liquid) {
        return {tag, static_cast<uint8_t>(liquid.flow_direction), 0};
    }
};

// Material sets the rules test.
constexpr bool is_liquid(MaterialTag tag) {
    return tag == MaterialTag::Water || tag == MaterialTag::Acid;
}
constexpr bool is_fire(MaterialTag tag) {
    return tag == MaterialTag::Fire || tag == MaterialTag::FireSpark;
}
constexpr bool is_flammable(MaterialTag tag) {
    return tag == MaterialTag::Methane || tag == MaterialTag::FlammableMaskKeep;
}
constexpr bool is_granular(MaterialTag tag) { return static_cast<uint8_t>(tag) <= 5; }
constexpr bool is_mask(MaterialTag tag) {
    return tag == MaterialTag::MaskKeep || tag == MaterialTag::FlammableMaskKeep;
}

// A material or none, in the three-byte form handed to the cell listeners: tag 15 is none.
struct OptionalMaterial {
    uint8_t tag = NO_MATERIAL_TAG;
    uint8_t byte1 = 0;
    uint8_t byte2 = 0;

    constexpr OptionalMaterial() = default;
    constexpr OptionalMaterial(Material material)  // NOLINT: a material is a present optional
        : tag(static_cast<uint8_t>(material.tag)), byte1(material.byte1), byte2(material.byte2) {}

    static constexpr OptionalMaterial none() { return {}; }
    constexpr bool has_value() const { return tag != NO_MATERIAL_TAG; }
    // The material; only meaningful when present.
    constexpr Material value() const { return {static_cast<MaterialTag>(tag), byte1, byte2}; }

    friend constexpr bool operator==(const OptionalMaterial& a, const OptionalMaterial& b) {
        if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
        return a.value() == b.value();
    }
};

// One cell's change as the listeners receive it.
struct MaterialChange {
    OptionalMaterial old_material;
    OptionalMaterial new_material;
    friend constexpr bool operator==(const MaterialChange&, const MaterialChange&) = default;
};

std::string to_string(MaterialTag tag);
std::string to_string(FlowDirection direction);
std::string to_string(const Liquid& liquid);
std::string to_string(const Gas& gas);
std::string to_string(const Fire& fire);
std::string to_string(const Material& material);
// Some(<material>) or None.
std::string to_string(const OptionalMaterial& material);

std::ostream& operator<<(std::ostream& out, MaterialTag tag);
std::ostream& operator<<(std::ostream& out, FlowDirection direction);
std::ostream& operator<<(std::ostream& out, const Liquid& liquid);
std::ostream& operator<<(std::ostream& out, const Gas& gas);
std::ostream& operator<<(std::ostream& out, const Fire& fire);
std::ostream& operator<<(std::ostream& out, const Material& material);
std::ostream& operator<<(std::ostream& out, const OptionalMaterial& material);

}  // namespace duskmire
