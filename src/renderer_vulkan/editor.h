#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/material_kind.h"
#include "engine/tile.h"
#include "engine/wall.h"

namespace duskmire {

// The editor: what the mouse buttons pour, place and remove. The controls rotate the rings of
// the choices not selected (see selection_ring.h), call the setters with the new selection and
// read the selection when they edit the world. For each kind of choice the selected value and
// its ring together hold every choice exactly once.
struct EditorOverlay {
    // Materials the number keys 1 and 2 cycle through, in order from front to back.
    std::deque<MaterialKind> material_ring = {
        MaterialKind::Dirt, MaterialKind::Water, MaterialKind::Stone, MaterialKind::Methane,
        MaterialKind::Acid, MaterialKind::Fire,  MaterialKind::Smoke,
    };
    // Blocks the keys 9 and 0 cycle through.
    std::deque<TileKind> block_ring = {TileKind::Grass, TileKind::Wood, TileKind::Stone,
                                       TileKind::Torch};
    // Walls the keys 9 and 0 cycle through in wall mode; the dirt wall is the only one.
    std::deque<uint8_t> wall_ring;

    MaterialKind selected_material = MaterialKind::Sand;  // poured by the left button
    TileKind selected_block = TileKind::Dirt;             // placed by the right button
    uint8_t selected_wall = DIRT_WALL;                    // placed by the right button in wall mode
    bool wall_mode = false;  // the right and middle buttons act on walls instead of blocks

    void set_material(MaterialKind kind);
    void set_block(TileKind kind);
    void set_wall(uint8_t wall);
    // Switches between block and wall mode; the selections stay.
    void toggle_wall_mode();
};

// Names the editor shows and prints for its choices.
std::string material_kind_name(MaterialKind kind);
std::string tile_kind_name(TileKind kind);
// "Empty" for no wall, "Dirt" for every wall.
std::string wall_name(uint8_t wall);

}  // namespace duskmire
