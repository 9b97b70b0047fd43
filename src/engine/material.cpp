/*
 * Renders materials, their payloads, cell records and kinds as text. The `to_string` overloads
 * nest: a record's text contains its material's, which contains the tag name and payload. The
 * stream operators add no formatting of their own; they go through `print`, so streamed text
 * equals the `to_string` result.
 */
#include "engine/material.h"

#include <array>
#include <string_view>

#include "engine/material_kind.h"
#include "engine/material_record.h"

namespace duskmire {
namespace {

// Indexed by the tag's numeric value, so the order must follow the enum: Water is 6 and takes the
// seventh entry. A missing entry would still compile and print as an empty name.
constexpr std::array<std::string_view, MATERIAL_TAG_COUNT> kTagNames = {
    "Sand1", "Sand2",   "Sand3", "Dirt1", "Dirt2",     "Dirt3",    "Water",
    "Stone", "Methane", "Acid",  "Fire",  "FireSpark", "MaskKeep", "FlammableMaskKeep",
    "Smoke",
};

// Indexed by the numeric value of a `MaterialKind`, in an order unlike that of the tags: Smoke
// sits at 5 here but at 14 in `kTagNames`.
constexpr std::array<std::string_view, 11> kKindNames = {
    "Sand",     "Dirt",      "Water", "Stone", "Methane",
    "Smoke",    "FireSpark", "Acid",  "Fire",  "FlammableMaskKeep",
    "MaskKeep",
};

template <class T>
std::ostream& print(std::ostream& out, const T& value) {
    return out << to_string(value);
}

}  // namespace

std::string to_string(MaterialTag tag) {
    const auto index = static_cast<size_t>(tag);
    if (index < kTagNames.size()) return std::string(kTagNames[index]);
    // A value past the table still prints, as its number: 15 gives "MaterialTag(15)".
    return "MaterialTag(" + std::to_string(index) + ")";
}

std::string to_string(FlowDirection direction) {
    return direction == FlowDirection::Left ? "Left" : "Right";
}

std::string to_string(const Liquid& liquid) {
    return "Liquid { flow_direction: " + to_string(liquid.flow_direction) + " }";
}

std::string to_string(const Gas& gas) {
    // Signed, so a payload byte of 255 shows as -1.
    return "Gas { direction: " + std::to_string(static_cast<int>(gas.direction)) + " }";
}

std::string to_string(const Fire& fire) {
    return "Fire { life_left: " + std::to_string(fire.life_left) +
           ", spread_at: " + std::to_string(fire.spread_at) + " }";
}

std::string to_string(const Material& material) {
    const std::string name = to_string(material.tag);
    // The cases must agree with `payload_size_of`, or text and equality would disagree on which
    // bytes count.
    switch (material.tag) {
        case MaterialTag::Water:
        case MaterialTag::Acid: return name + "(" + to_string(material.liquid()) + ")";
        case MaterialTag::Methane: return name + "(" + to_string(material.gas()) + ")";
        case MaterialTag::Fire: return name + "(" + to_string(material.fire()) + ")";
        case MaterialTag::FireSpark:
        case MaterialTag::Smoke:
            // For Smoke with payload bytes 255 and 40: "Smoke(Gas { direction: -1 }, 40)".
            return name + "(" + to_string(material.gas()) + ", " + std::to_string(material.life()) +
                   ")";
        // Leftover payload bytes are not shown, so equal materials give equal text.
        default: return name;
    }
}

std::string to_string(const OptionalMaterial& material) {
    // `value()` is read only when present, since tag 15 names no material.
    return material.has_value() ? "Some(" + to_string(material.value()) + ")" : "None";
}

std::string to_string(UpdateState state) {
    return state == UpdateState::NotUpdatedYet ? "NotUpdatedYet" : "AlreadyUpdated";
}

std::string to_string(const MaterialRecord& record) {
    return "MaterialRecord { mat: " + to_string(record.mat) +
           ", state: " + to_string(record.state) + " }";
}

std::string to_string(const std::optional<MaterialRecord>& record) {
    return record ? "Some(" + to_string(*record) + ")" : "None";
}

std::string to_string(MaterialKind kind) {
    const auto index = static_cast<size_t>(kind);
    if (index < kKindNames.size()) return std::string(kKindNames[index]);
    return "MaterialKind(" + std::to_string(index) + ")";
}

std::ostream& operator<<(std::ostream& out, MaterialTag tag) { return print(out, tag); }
std::ostream& operator<<(std::ostream& out, FlowDirection direction) {
    return print(out, direction);
}
std::ostream& operator<<(std::ostream& out, const Liquid& liquid) { return print(out, liquid); }
std::ostream& operator<<(std::ostream& out, const Gas& gas) { return print(out, gas); }
std::ostream& operator<<(std::ostream& out, const Fire& fire) { return print(out, fire); }
std::ostream& operator<<(std::ostream& out, const Material& material) {
    return print(out, material);
}
// A `Material` converts implicitly to this type, but its own overload matches exactly and wins, so
// it prints without "Some(...)".
std::ostream& operator<<(std::ostream& out, const OptionalMaterial& material) {
    return print(out, material);
}
std::ostream& operator<<(std::ostream& out, UpdateState state) { return print(out, state); }
std::ostream& operator<<(std::ostream& out, const MaterialRecord& record) {
    return print(out, record);
}
std::ostream& operator<<(std::ostream& out, MaterialKind kind) { return print(out, kind); }

}  // namespace duskmire
