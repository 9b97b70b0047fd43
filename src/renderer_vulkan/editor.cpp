/*
 * Changes and names the editor's selections; a setter overwrites only the selected value, so the
 * caller must rotate the matching ring as well to keep each choice present exactly once.
 */
#include "renderer_vulkan/editor.h"

namespace duskmire {

void EditorOverlay::set_material(MaterialKind kind) { selected_material = kind; }

void EditorOverlay::set_block(TileKind kind) { selected_block = kind; }

void EditorOverlay::set_wall(uint8_t wall) { selected_wall = wall; }

void EditorOverlay::toggle_wall_mode() { wall_mode = !wall_mode; }

std::string material_kind_name(MaterialKind kind) { return to_string(kind); }

std::string tile_kind_name(TileKind kind) { return to_string(kind); }

std::string wall_name(uint8_t wall) { return wall == NO_WALL ? "Empty" : "Dirt"; }

}  // namespace duskmire
