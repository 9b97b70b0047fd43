#pragma once

// The editor overlay: what the mouse buttons pour, place and remove, and the on-screen labels
// and key hints that show it. Owned by the renderer's overlay layer (built last, drawn after
// the lighting so the light never darkens it). The controls rotate the rings, call the setters
// and read the selection, in the tick between frames; main thread only.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/material_kind.h"
#include "engine/tile.h"
#include "engine/wall.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/memory_allocator.h"
#include "renderer_vulkan/overlay/text_label.h"
#include "renderer_vulkan/overlay/ui_element.h"
#include "renderer_vulkan/render_context.h"
#include "renderer_vulkan/text/text_renderer.h"

namespace duskmire {

// Anchored positions (see `anchored_position`) of the two selection labels' baselines.
inline constexpr int32_t MATERIAL_LABEL_X = 0;
inline constexpr int32_t MATERIAL_LABEL_Y = 64;
inline constexpr int32_t BLOCK_LABEL_X = 0;
inline constexpr int32_t BLOCK_LABEL_Y = 192;

// One key or mouse hint: a text of the small font (placed by the start of its baseline) or a
// picture at half its size (placed by its top-left corner).
struct HintElement {
    enum class Kind { Text, Picture };
    Kind kind;
    const char* content;  // the text, or the picture's path
    int32_t x;
    int32_t y;
};

inline constexpr float HINT_PICTURE_SCALE = 0.5f;

// The hints in drawing order: keys 1 and 2 under the material label, 9 and 0 under the block
// label, the three mouse buttons with their captions in the bottom-right corner.
inline constexpr std::array<HintElement, 14> HINT_ELEMENTS = {{
    {HintElement::Kind::Text, "Previous", 0, 128},
    {HintElement::Kind::Text, "Next", 128, 128},
    {HintElement::Kind::Picture, "sprites/buttons/keyboard-and-mouse/Dark/1_Key_Dark.png", 0, 64},
    {HintElement::Kind::Picture, "sprites/buttons/keyboard-and-mouse/Dark/2_Key_Dark.png", 128,
     64},
    {HintElement::Kind::Text, "Place Material", -160, -176},
    {HintElement::Kind::Picture,
     "sprites/buttons/keyboard-and-mouse/Dark/Mouse_Left_Key_Dark.png", -224, -192},
    {HintElement::Kind::Text, "Previous", 0, 256},
    {HintElement::Kind::Text, "Next", 128, 256},
    {HintElement::Kind::Picture, "sprites/buttons/keyboard-and-mouse/Dark/9_Key_Dark.png", 0,
     192},
    {HintElement::Kind::Picture, "sprites/buttons/keyboard-and-mouse/Dark/0_Key_Dark.png", 128,
     192},
    {HintElement::Kind::Text, "Remove Block/Wall", -160, -112},
    {HintElement::Kind::Picture,
     "sprites/buttons/keyboard-and-mouse/Dark/Mouse_Middle_Key_Dark.png", -224, -128},
    {HintElement::Kind::Text, "Place Block/Wall", -160, -48},
    {HintElement::Kind::Picture,
     "sprites/buttons/keyboard-and-mouse/Dark/Mouse_Right_Key_Dark.png", -224, -64},
}};

// The selection, and what shows it. For each kind of choice the selected value and its ring
// (the choices not selected, in cycling order; see selection_ring.h) together hold every
// choice exactly once.
class EditorOverlay {
public:
    // The selection alone, without labels or hints: the setters only store.
    EditorOverlay() = default;
    // The selection with its two labels (the large renderer) and the fourteen hints (texts of
    // the small renderer, pictures read in table order). Fatal when a picture cannot be read.
    EditorOverlay(std::shared_ptr<const TextRenderer> large,
                  std::shared_ptr<const TextRenderer> small, const RenderContext& context);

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

    // Each stores the selection, then lays the label that shows it out again at once.
    void set_material(MaterialKind kind);
    void set_block(TileKind kind);
    void set_wall(uint8_t wall);
    // Switches between block and wall mode; the selections stay, the block label shows the
    // block or the wall.
    void toggle_wall_mode();

    // Records the two labels, then the hints, into the main render pass. The hints go in table
    // order, or, where that changes no pixel, the texts first and then the pictures (see
    // hint_order.h).
    void draw(gpu::MemoryAllocator& memory_allocator, float window_width, float window_height,
              gpu::CommandBufferBuilder& builder) const;

    // Whether `draw` records the hint texts before the pictures in a window of this size.
    bool hint_texts_first(float window_width, float window_height) const;

    // The labels, once made.
    const TextLabel* material_label() const { return labels_ ? &labels_->material : nullptr; }
    const TextLabel* block_label() const { return labels_ ? &labels_->block : nullptr; }
    const std::vector<std::unique_ptr<UiElement>>& elements() const { return elements_; }

private:
    struct Labels {
        TextLabel material;
        TextLabel block;
    };

    std::optional<Labels> labels_;
    std::vector<std::unique_ptr<UiElement>> elements_;
};

// Names the editor shows and prints for its choices.
std::string material_kind_name(MaterialKind kind);
std::string tile_kind_name(TileKind kind);
// "Empty" for no wall, "Dirt" for every wall.
std::string wall_name(uint8_t wall);

// What the labels read: "Material: " and the material's name; the block label "Block: " and
// the block's name, or in wall mode "Wall: " and the wall's name.
std::string material_label_text(MaterialKind kind);
std::string block_label_text(TileKind kind);
std::string wall_label_text(uint8_t wall);

}  // namespace duskmire
