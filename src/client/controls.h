#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include <SDL2/SDL_events.h>

#include "client/action.h"
#include "engine/material_chunks/material_chunks.h"
#include "engine/player.h"
#include "engine/positions.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"
#include "platform/shared.h"
#include "renderer_vulkan/overlay/editor.h"

namespace duskmire {

// Side of the square brush that pours material, in window pixels.
inline constexpr int64_t BRUSH_SIZE = 32;

// Keyboard and mouse input: window events set and clear the flags of bound actions, and once
// per tick `update` applies them to the player, the world and the editor's selection.
class Controls {
public:
    // Default bindings: w a s d, space, 1 2 9 0, q, minus; left, right and middle button.
    Controls();

    // Takes one window event: key and mouse button presses and releases of bound inputs,
    // mouse motion. Everything else is ignored. A release clears a held action's flag; a
    // one-shot action's flag stays set until `update` acts on it.
    void handle_event(const SDL_Event& event);

    // Applies the flags: the player's input, pouring, placing and removing blocks or walls
    // under the cursor, then the one-shot selection changes (whose flags it clears).
    void update(const Shared<TileMap>& tiles, const Shared<WallMap>& walls,
                MaterialChunks& materials, EditorOverlay& editor, WorldPosition camera,
                Player& player);

    bool is_set(Action action) const { return action_flags_[action_flag_index(action)]; }
    std::optional<uint64_t> request() const { return request_; }
    int64_t cursor_x() const { return cursor_x_; }
    int64_t cursor_y() const { return cursor_y_; }

private:
    void press(Action action);
    void release(Action action);
    // Reads and clears a one-shot flag.
    bool take(Action action);

    WorldTilePosition tile_under_cursor(WorldPosition camera) const;
    void pour_material(MaterialChunks& materials, MaterialKind kind, WorldPosition camera) const;
    void place(const Shared<TileMap>& tiles, const Shared<WallMap>& walls,
               MaterialChunks& materials, const EditorOverlay& editor, WorldPosition camera) const;
    void remove(const Shared<TileMap>& tiles, const Shared<WallMap>& walls,
                MaterialChunks& materials, const EditorOverlay& editor,
                WorldPosition camera) const;
    void change_selection(EditorOverlay& editor);

    std::optional<uint64_t> request_;
    int64_t cursor_x_ = 0;
    int64_t cursor_y_ = 0;
    std::unordered_map<int32_t, Action> key_bindings_;
    std::unordered_map<uint8_t, Action> mouse_bindings_;
    std::array<bool, ACTION_FLAG_COUNT> action_flags_{};
};

}  // namespace duskmire
