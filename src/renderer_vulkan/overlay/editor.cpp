/*
 * Holds the editor's selection, keeps two text labels in step with it and draws them with the key
 * hints. The setters store a choice and rewrite its label from the text helpers at the end. The
 * constructor turns the hint table into `elements_`, and from then on an index means the same hint
 * in both. `draw` relies on that pairing when it asks `hint_texts_first` for the order and picks
 * elements by kind.
 */
#include "renderer_vulkan/overlay/editor.h"

#include "renderer_vulkan/overlay/hint_order.h"
#include "renderer_vulkan/overlay/sprite.h"

namespace duskmire {

// The label texts read the selection's default values, which are already set because those members
// are declared before `labels_`.
EditorOverlay::EditorOverlay(std::shared_ptr<const TextRenderer> large,
                             std::shared_ptr<const TextRenderer> small,
                             const RenderContext& context)
    : labels_(Labels{
          TextLabel(large, material_label_text(selected_material), MATERIAL_LABEL_X,
                    MATERIAL_LABEL_Y),
          TextLabel(large, block_label_text(selected_block), BLOCK_LABEL_X, BLOCK_LABEL_Y)}) {
    elements_.reserve(HINT_ELEMENTS.size());
    // One element is pushed per table entry, in table order; skipping or reordering any would
    // break the casts and kind checks that use the shared index.
    for (const HintElement& hint : HINT_ELEMENTS) {
        if (hint.kind == HintElement::Kind::Text) {
            elements_.push_back(std::make_unique<TextLabel>(small, hint.content, hint.x, hint.y));
            continue;
        }
        auto sprite = std::make_unique<Sprite>(context, hint.content);
        sprite->x = hint.x;
        sprite->y = hint.y;
        sprite->scale_x = HINT_PICTURE_SCALE;
        sprite->scale_y = HINT_PICTURE_SCALE;
        elements_.push_back(std::move(sprite));
    }
}

void EditorOverlay::set_material(MaterialKind kind) {
    selected_material = kind;
    if (labels_) labels_->material.set_text(material_label_text(kind));
}

void EditorOverlay::set_block(TileKind kind) {
    selected_block = kind;
    if (labels_) labels_->block.set_text(block_label_text(kind));
}

// `set_block` and `set_wall` write the same label without looking at `wall_mode`, so the later
// call decides what it shows.
void EditorOverlay::set_wall(uint8_t wall) {
    selected_wall = wall;
    if (labels_) labels_->block.set_text(wall_label_text(wall));
}

void EditorOverlay::toggle_wall_mode() {
    // Flipped before the label is chosen: going from false to true shows the selected wall, and
    // the next call shows the block again.
    wall_mode = !wall_mode;
    if (labels_) {
        labels_->block.set_text(wall_mode ? wall_label_text(selected_wall)
                                          : block_label_text(selected_block));
    }
}

bool EditorOverlay::hint_texts_first(float window_width, float window_height) const {
    // elements_ holds the hints of HINT_ELEMENTS, one for one.
    std::array<HintBounds, HINT_ELEMENTS.size()> hints;
    for (size_t i = 0; i < elements_.size(); ++i) {
        const bool is_text = HINT_ELEMENTS[i].kind == HintElement::Kind::Text;
        // The table's kind tells which concrete type the constructor made, which is what makes
        // these unchecked casts valid. Bounds depend on the window size, so the answer is worked
        // out anew for every draw.
        hints[i] = {is_text,
                    is_text ? static_cast<const TextLabel&>(*elements_[i])
                                  .bounds(window_width, window_height)
                            : static_cast<const Sprite&>(*elements_[i])
                                  .bounds(window_width, window_height)};
    }
    // Only the filled part is passed on. An overlay without hints passes an empty span, which
    // gives true, and `draw` then loops over nothing.
    return hint_texts_may_go_first(std::span(hints).first(elements_.size()));
}

void EditorOverlay::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                         float window_height, gpu::CommandBufferBuilder& builder) const {
    if (labels_) {
        labels_->material.draw(memory_allocator, window_width, window_height, builder);
        labels_->block.draw(memory_allocator, window_width, window_height, builder);
    }
    // Table order is the fallback where a picture comes close to a later text, which must then
    // stay on top of it.
    if (!hint_texts_first(window_width, window_height)) {
        for (const std::unique_ptr<UiElement>& element : elements_) {
            element->draw(memory_allocator, window_width, window_height, builder);
        }
        return;
    }
    // One pass per kind, each in table order: the texts at 0, 1, 4 and so on, then the pictures at
    // 2, 3, 5 and so on.
    for (const HintElement::Kind kind : {HintElement::Kind::Text, HintElement::Kind::Picture}) {
        for (size_t i = 0; i < elements_.size(); ++i) {
            if (HINT_ELEMENTS[i].kind == kind) {
                elements_[i]->draw(memory_allocator, window_width, window_height, builder);
            }
        }
    }
}

std::string material_kind_name(MaterialKind kind) { return to_string(kind); }

std::string tile_kind_name(TileKind kind) { return to_string(kind); }

std::string wall_name(uint8_t wall) { return wall == NO_WALL ? "Empty" : "Dirt"; }

std::string material_label_text(MaterialKind kind) {
    return "Material: " + material_kind_name(kind);
}

std::string block_label_text(TileKind kind) { return "Block: " + tile_kind_name(kind); }

std::string wall_label_text(uint8_t wall) { return "Wall: " + wall_name(wall); }

}  // namespace duskmire
