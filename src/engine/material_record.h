#pragma once

#include <bit>
#include <cstring>
#include <type_traits>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "engine/material.h"

namespace duskmire {

// The step, the layers and the lighting read stored cells byte by byte (byte 0 the tag, byte 3
// the state), which is the little-endian layout of the word.
static_assert(std::endian::native == std::endian::little, "cells are little-endian words");

enum class UpdateState : uint8_t {
    NotUpdatedYet = 0,   // the cell's rule has not run in the current step
    AlreadyUpdated = 1,  // a rule wrote or marked the cell in the current step
};

// One stored cell: tag | byte1 << 8 | byte2 << 16 | state << 24. A state byte of 2 marks an
// empty cell whatever bytes 0 to 2 hold.
using Cell = uint32_t;

inline constexpr uint8_t EMPTY_STATE_BYTE = 2;
inline constexpr Cell EMPTY_CELL = 0x02000000u;

constexpr uint8_t cell_tag_byte(Cell cell) { return static_cast<uint8_t>(cell); }
constexpr uint8_t cell_byte1(Cell cell) { return static_cast<uint8_t>(cell >> 8); }
constexpr uint8_t cell_byte2(Cell cell) { return static_cast<uint8_t>(cell >> 16); }
constexpr uint8_t cell_state_byte(Cell cell) { return static_cast<uint8_t>(cell >> 24); }

constexpr bool cell_is_empty(Cell cell) { return cell_state_byte(cell) == EMPTY_STATE_BYTE; }
constexpr bool cell_has_material(Cell cell) { return !cell_is_empty(cell); }
// A filled cell whose rule has not yet run in this step.
constexpr bool cell_is_not_updated(Cell cell) {
    return cell_state_byte(cell) == static_cast<uint8_t>(UpdateState::NotUpdatedYet);
}

// The tag of a filled cell; meaningless for an empty one.
constexpr MaterialTag cell_tag(Cell cell) { return static_cast<MaterialTag>(cell_tag_byte(cell)); }
// The material of a filled cell; meaningless for an empty one.
constexpr Material cell_material(Cell cell) {
    return {cell_tag(cell), cell_byte1(cell), cell_byte2(cell)};
}
// The cell's material, or tag 15 when the cell is empty.
// Whether a cell is empty is a coin toss in a flowing liquid, so this is a select, not a
// branch.
constexpr OptionalMaterial cell_optional_material(Cell cell) {
    const Cell word = cell_is_empty(cell) ? Cell{NO_MATERIAL_TAG} : cell;
    OptionalMaterial material;
    material.tag = static_cast<uint8_t>(word);
    material.byte1 = static_cast<uint8_t>(word >> 8);
    material.byte2 = static_cast<uint8_t>(word >> 16);
    return material;
}

// The tag of a stored cell's material, `NO_MATERIAL_TAG` when it is empty.
constexpr uint8_t cell_optional_tag(Cell cell) {
    return cell_is_empty(cell) ? NO_MATERIAL_TAG : cell_tag_byte(cell);
}

// The change between two stored cells as the listeners receive it, assembled in a register.
inline MaterialChange cell_change(Cell old_cell, Cell new_cell) {
    const auto bits = [](Cell cell) -> uint64_t {
        return cell_is_empty(cell) ? NO_MATERIAL_TAG : (cell & 0x00FFFFFFu);
    };
    const uint64_t packed = bits(old_cell) | bits(new_cell) << 24;
    MaterialChange change;
    static_assert(sizeof(MaterialChange) == 6 && std::is_trivially_copyable_v<MaterialChange>);
    static_assert(std::endian::native == std::endian::little, "the packing assumes byte order");
    std::memcpy(static_cast<void*>(&change), &packed, sizeof(change));
    return change;
}

constexpr Cell make_cell(Material material, UpdateState state) {
    return static_cast<Cell>(static_cast<uint8_t>(material.tag)) |
           static_cast<Cell>(material.byte1) << 8 | static_cast<Cell>(material.byte2) << 16 |
           static_cast<Cell>(static_cast<uint8_t>(state)) << 24;
}
// The same cell with another state byte; bytes 0 to 2 are kept.
constexpr Cell cell_with_state_byte(Cell cell, uint8_t state) {
    return (cell & 0x00FFFFFFu) | static_cast<Cell>(state) << 24;
}
constexpr Cell cell_with_state(Cell cell, UpdateState state) {
    return cell_with_state_byte(cell, static_cast<uint8_t>(state));
}
// Emptied in place: only the state byte changes.
constexpr Cell cell_emptied(Cell cell) { return cell_with_state_byte(cell, EMPTY_STATE_BYTE); }

// The content of a filled cell.
struct MaterialRecord {
    Material mat;
    UpdateState state = UpdateState::NotUpdatedYet;

    constexpr Cell to_cell() const { return make_cell(mat, state); }
    friend constexpr bool operator==(const MaterialRecord&, const MaterialRecord&) = default;
};

// The record of a cell, none when it is empty.
constexpr std::optional<MaterialRecord> cell_record(Cell cell) {
    if (cell_is_empty(cell)) return std::nullopt;
    return MaterialRecord{cell_material(cell), static_cast<UpdateState>(cell_state_byte(cell))};
}
constexpr Cell to_cell(const std::optional<MaterialRecord>& record) {
    return record ? record->to_cell() : EMPTY_CELL;
}

std::string to_string(UpdateState state);
std::string to_string(const MaterialRecord& record);
// Some(MaterialRecord { ... }) or None.
std::string to_string(const std::optional<MaterialRecord>& record);
std::ostream& operator<<(std::ostream& out, UpdateState state);
std::ostream& operator<<(std::ostream& out, const MaterialRecord& record);

}  // namespace duskmire
