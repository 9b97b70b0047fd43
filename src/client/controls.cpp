/*
 * Turns window events into per-action flags and applies those flags to the player, the world and
 * the editor once per tick. An event is looked up in the key or mouse bindings and ends in a press
 * or release, which only changes a flag; nothing in the world moves until update runs. Held flags
 * last until their release, while selection flags are cleared by the update that uses them. The
 * cursor is kept in window pixels and needs the tick's camera to become a world position.
 */
#include "client/controls.h"

#include <utility>

#include "client/console.h"
#include "renderer_vulkan/overlay/selection_ring.h"

namespace duskmire {
namespace {

// The 8 by 8 cells of a tile, rows top to bottom and cells left to right, each as the
// chunk-local cell of `chunk`.
template <class Visit>
void for_each_tile_cell(const MaterialChunk& chunk, WorldTilePosition tile, Visit&& visit) {
    // All 64 cells are made local to one chunk's origin, so the caller has to pass the chunk that
    // holds the tile.
    const WorldMaterialPosition corner = tile.to_world_material_position();
    for (int64_t y = 0; y < 8; ++y) {
        for (int64_t x = 0; x < 8; ++x) {
            const WorldMaterialPosition cell{corner.x + x, corner.y + y};
            visit(cell.to_chunk_material_position(chunk.origin()));
        }
    }
}

}  // namespace

Controls::Controls() {
    const std::pair<int32_t, Action> keys[] = {
        {SDLK_w, Action::MoveUp},
        {SDLK_a, Action::MoveLeft},
        {SDLK_d, Action::MoveRight},
        {SDLK_s, Action::MoveDown},
        {SDLK_SPACE, Action::Jump},
        {SDLK_1, Action::PreviousMaterial},
        {SDLK_2, Action::NextMaterial},
        {SDLK_9, Action::PreviousBlock},
        {SDLK_0, Action::NextBlock},
        {SDLK_q, Action::Request},
        {SDLK_MINUS, Action::ToggleWallMode},
    };
    for (const auto& [key, action] : keys) key_bindings_.emplace(key, action);
    mouse_bindings_.emplace(SDL_BUTTON_LEFT, Action::PlaceMaterial);
    mouse_bindings_.emplace(SDL_BUTTON_RIGHT, Action::PlaceBlock);
    mouse_bindings_.emplace(SDL_BUTTON_MIDDLE, Action::RemoveBlock);
}

void Controls::handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const auto it = key_bindings_.find(event.key.keysym.sym);
            if (it == key_bindings_.end()) return;
            event.type == SDL_KEYDOWN ? press(it->second) : release(it->second);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const auto it = mouse_bindings_.find(event.button.button);
            if (it == mouse_bindings_.end()) return;
            event.type == SDL_MOUSEBUTTONDOWN ? press(it->second) : release(it->second);
            return;
        }
        case SDL_MOUSEMOTION:
            // Only motion moves the cursor: a button event's own coordinates are not read, so a
            // click acts where the last motion left off.
            cursor_x_ = event.motion.x;
            cursor_y_ = event.motion.y;
            return;
        default:
            return;
    }
}

void Controls::press(Action action) {
    // Request must not reach the flag array: it has no slot, and its value 8 would map to 7, the
    // slot of RemoveBlock.
    if (action == Action::Request) {
        request_ = 1;
        return;
    }
    action_flags_[action_flag_index(action)] = true;
}

// A one-shot flag stays latched until `update` has acted on it, so a tap released within the
// same tick still counts.
void Controls::release(Action action) {
    if (action == Action::Request || is_one_shot(action)) return;
    action_flags_[action_flag_index(action)] = false;
}

// A flag holds no count, so two taps between two updates move the selection by one step.
bool Controls::take(Action action) {
    return std::exchange(action_flags_[action_flag_index(action)], false);
}

void Controls::update(const Shared<TileMap>& tiles, const Shared<WallMap>& walls,
                      MaterialChunks& materials, EditorOverlay& editor, WorldPosition camera,
                      Player& player) {
    // Assigned on each update, set or not, so a released key clears the player's input at the next
    // one.
    player.moving_left = is_set(Action::MoveLeft);
    player.moving_right = is_set(Action::MoveRight);
    player.moving_down = is_set(Action::MoveDown);
    player.jumping = is_set(Action::Jump);

    if (is_set(Action::PlaceMaterial)) {
        pour_material(materials, editor.selected_material, camera);
    }
    if (is_set(Action::PlaceBlock)) place(tiles, walls, materials, editor, camera);
    if (is_set(Action::RemoveBlock)) remove(tiles, walls, materials, editor, camera);
    // Comes last, so this tick's pouring and placing still use the old selection.
    change_selection(editor);
}

WorldTilePosition Controls::tile_under_cursor(WorldPosition camera) const {
    // With the cursor at (10, 20) and the camera at (100, -60), the point is (110, -40), above the
    // world's zero row because y grows downwards.
    return WorldPosition{static_cast<double>(cursor_x_) + camera.x,
                         static_cast<double>(cursor_y_) + camera.y}
        .to_world_tile_position();
}

// Fills every empty, free cell under the brush square whose top-left corner is the cursor.
// The square's pixels are visited as the cells they fall in: a pixel whose cell an earlier
// pixel of the same square visited would find it filled, or refused by the same unchanged
// tiles, so each cell is written once, in the order the pixels first reach it.
void Controls::pour_material(MaterialChunks& materials, MaterialKind kind,
                             WorldPosition camera) const {
    // One draw serves the whole square, so the cells written by this call share one material, and
    // the draw is made even when no cell takes it.
    const Material material = to_material(kind, materials.rng);
    const WorldPosition top_left{static_cast<double>(cursor_x_) + camera.x,
                                 static_cast<double>(cursor_y_) + camera.y};
    // The far corner is the last pixel inside the brush: from x = 100 it is 131, and 132 could
    // bring in a column of cells the brush does not touch.
    const WorldPosition bottom_right{top_left.x + (BRUSH_SIZE - 1),
                                     top_left.y + (BRUSH_SIZE - 1)};
    const WorldMaterialPosition first = top_left.to_world_material_position();
    const WorldMaterialPosition last = bottom_right.to_world_material_position();
    for (int64_t y = first.y; y <= last.y; ++y) {
        for (int64_t x = first.x; x <= last.x; ++x) {
            // Looked up per cell, since the square can reach over a chunk border; cells without a
            // chunk are passed over.
            MaterialChunk* chunk = materials.chunks.get_at(x, y);
            if (chunk == nullptr) continue;
            const WorldMaterialPosition cell{x, y};
            chunk->set_material(materials.callbacks, material,
                                cell.to_chunk_material_position(chunk->origin()),
                                /*require_free=*/true);
        }
    }
}

void Controls::place(const Shared<TileMap>& tiles, const Shared<WallMap>& walls,
                     MaterialChunks& materials, const EditorOverlay& editor,
                     WorldPosition camera) const {
    const WorldTilePosition tile = tile_under_cursor(camera);
    if (editor.wall_mode) {
        set_wall(*walls.borrow_mut(), editor.selected_wall, tile);
        return;
    }
    // The result is not looked at, so the mask cells below are cleared even when the tile was not
    // changed.
    set_tile(*tiles.borrow_mut(), editor.selected_block, tile);
    // Whatever mask cells are left go: on a masked block of the same kind that counts its
    // mask down to removal, and the next tick places a fresh block.
    MaterialChunk* chunk = materials.chunks.get(tile.to_chunk_position());
    if (chunk == nullptr) return;
    for_each_tile_cell(*chunk, tile, [&](ChunkMaterialPosition cell) {
        const Cell content = chunk->cell(cell);
        if (cell_has_material(content) && is_mask(cell_tag(content))) {
            chunk->take_material(materials.callbacks, cell);
        }
    });
}

void Controls::remove(const Shared<TileMap>& tiles, const Shared<WallMap>& walls,
                      MaterialChunks& materials, const EditorOverlay& editor,
                      WorldPosition camera) const {
    const WorldTilePosition tile = tile_under_cursor(camera);
    const bool changed = editor.wall_mode ? set_wall(*walls.borrow_mut(), NO_WALL, tile)
                                          : set_tile(*tiles.borrow_mut(), TileKind::Empty, tile);
    // Unlike placing, a write that changed nothing ends here and leaves the cells alone.
    if (!changed) return;
    MaterialChunk* chunk = materials.chunks.get(tile.to_chunk_position());
    if (chunk == nullptr) return;
    for_each_tile_cell(*chunk, tile, [&](ChunkMaterialPosition cell) {
        chunk->take_material(materials.callbacks, cell);
    });
}

// The checks run in a fixed order on the current selection: with previous and next both latched,
// the step back comes first and the step forward starts from its result. An empty answer from a
// ring leaves the selection as it was, but the flag is already spent.
void Controls::change_selection(EditorOverlay& editor) {
    if (take(Action::PreviousBlock)) {
        if (editor.wall_mode) {
            if (const auto wall = take_previous(editor.wall_ring, editor.selected_wall)) {
                editor.set_wall(*wall);
            }
        } else if (const auto block = take_previous(editor.block_ring, editor.selected_block)) {
            editor.set_block(*block);
        }
    }
    if (take(Action::NextBlock)) {
        if (editor.wall_mode) {
            if (const auto wall = take_next(editor.wall_ring, editor.selected_wall)) {
                editor.set_wall(*wall);
            }
        } else if (const auto block = take_next(editor.block_ring, editor.selected_block)) {
            editor.set_block(*block);
        }
        print_line("Selected block: " + tile_kind_name(editor.selected_block));
    }
    if (take(Action::PreviousMaterial)) {
        if (const auto material = take_previous(editor.material_ring, editor.selected_material)) {
            editor.set_material(*material);
        }
    }
    if (take(Action::NextMaterial)) {
        if (const auto material = take_next(editor.material_ring, editor.selected_material)) {
            editor.set_material(*material);
        }
    }
    // Toggled last, so block keys latched in the same tick act on the mode that was on before.
    if (take(Action::ToggleWallMode)) editor.toggle_wall_mode();
}

}  // namespace duskmire
