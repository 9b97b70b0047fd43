#pragma once

#include <concepts>
#include <cstdint>

#include "engine/material.h"
#include "engine/material_record.h"
#include "engine/positions.h"
#include "platform/chacha.h"

namespace duskmire {

// What the cell rules may do to the world. Positions named x, y are chunk-local cells of the
// rule's own chunk (0 to 1023); wx, wy are world cells. The rules are templates over the
// access type, so every call is resolved at compile time.
template <class A>
concept MaterialAccess = requires(A& access, uint64_t x, uint64_t y, int64_t wx, int64_t wy,
                                  Material material) {
    // The cell's material; none when it is empty or its chunk is missing.
    { access.get_material(wx, wy) } -> std::same_as<OptionalMaterial>;
    // Stores the material marked AlreadyUpdated in the own cell.
    access.set_material_here(x, y, material);
    // Exchanges the own cell with a world cell; false when the target chunk is missing.
    { access.swap_here_with(x, y, wx, wy) } -> std::same_as<bool>;
    // Exchanges two world cells; false when either chunk is missing.
    { access.swap_cells(wx, wy, wx, wy) } -> std::same_as<bool>;
    // Empties the own cell and returns what it held (an empty cell when nothing).
    { access.take_material_here(x, y) } -> std::same_as<Cell>;
    // Stores the material marked AlreadyUpdated; false when the chunk is missing.
    { access.set_material_at(wx, wy, material) } -> std::same_as<bool>;
    // Empties a world cell and returns what it held (an empty cell when nothing or no chunk).
    { access.take_material_at(wx, wy) } -> std::same_as<Cell>;
    { access.chunk_origin() } -> std::same_as<WorldMaterialPosition>;
    // True when the cell holds a material, a block keeps material out, or the chunk is missing.
    { access.is_occupied(wx, wy) } -> std::same_as<bool>;
    { access.rng() } -> std::same_as<ChaCha12Rng&>;
    // Kind of the block over the cell, 6 when no tile chunk holds it.
    { access.tile_kind_at(wx, wy) } -> std::same_as<uint8_t>;
    access.mask_tile_at(wx, wy);
    // Keeps the own cell's region active without writing it.
    access.mark_dirty(x, y);
    // Marks the own cell AlreadyUpdated (an empty cell is left alone).
    access.mark_updated_here(x, y);
    access.remove_tile_at(wx, wy);
};

}  // namespace duskmire
