// The editor overlay built on the first Vulkan device (validation on) with both text
// renderers of the game's font: its labels follow the selection, its hints are the table's.
#include "renderer_vulkan/overlay/editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "renderer_vulkan/overlay/selection_ring.h"
#include "renderer_vulkan/overlay/sprite.h"
#include "renderer_vulkan/overlay/overlay_layer.h"
#include "renderer_vulkan/support/gpu_suite.h"

namespace duskmire {
namespace {

using testing_support::GpuSuite;
using testing_support::quiet_glyph_set;

// Shares the two text renderers across the suite and gives each test an editor of its own, so a
// selection made in one test cannot leak into the next.
class EditorLabels : public GpuSuite {
protected:
    // This hides the base class's function of the same name, so the base must be called by hand,
    // and first: `gpu_` is used on the next line.
    static void SetUpTestSuite() {
        GpuSuite::SetUpTestSuite();
        const RenderContext context = gpu_->context(800, 600);
        // Held through plain pointers so that the renderers are released in TearDownTestSuite,
        // while the device still exists, and not during static destruction at exit.
        large_ = new std::shared_ptr<const TextRenderer>(std::make_shared<const TextRenderer>(
            context, quiet_glyph_set(context, LARGE_FONT_SIZE)));
        small_ = new std::shared_ptr<const TextRenderer>(std::make_shared<const TextRenderer>(
            context, quiet_glyph_set(context, SMALL_FONT_SIZE)));
    }
    // Runs in the reverse order of the setup: the renderers go before the base class tears down
    // what they were built on. Each test's editor is already gone by then, as it dies with its
    // fixture.
    static void TearDownTestSuite() {
        delete small_;
        delete large_;
        GpuSuite::TearDownTestSuite();
    }
    void SetUp() override {
        GpuSuite::SetUp();
        // Built after the base setup and from the shared renderers, so every test begins with the
        // initial selection.
        editor_ = std::make_unique<EditorOverlay>(*large_, *small_, gpu_->context(800, 600));
    }

    // Whether `label` shows `text` in the large font.
    static ::testing::AssertionResult shows(const TextLabel* label, const std::string& text) {
        // Checked before the glyphs are read, so a missing label is reported as a failure and does
        // not crash the suite.
        if (label == nullptr) return ::testing::AssertionFailure() << "no label";
        // Compares laid-out glyphs, not strings: the expected text goes through the same large
        // renderer, so a label in the other font size would not be expected to match.
        if (label->glyphs() == (*large_)->layout(text)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the label does not read \"" << text << "\"";
    }

    // What the controls do for the keys 1, 2, 9, 0 and minus.
    void next_material() {
        // `take_next` only rotates the ring and returns the new choice; the selection changes in
        // the setter. An empty ring returns nothing, and then the setter is not called.
        if (const auto kind = take_next(editor_->material_ring, editor_->selected_material)) {
            editor_->set_material(*kind);
        }
    }
    void previous_material() {
        if (const auto kind = take_previous(editor_->material_ring, editor_->selected_material)) {
            editor_->set_material(*kind);
        }
    }
    void next_block() {
        if (const auto kind = take_next(editor_->block_ring, editor_->selected_block)) {
            editor_->set_block(*kind);
        }
    }

    static inline std::shared_ptr<const TextRenderer>* large_ = nullptr;
    static inline std::shared_ptr<const TextRenderer>* small_ = nullptr;
    std::unique_ptr<EditorOverlay> editor_;
};

TEST_F(EditorLabels, StartWithSandAndDirtAtTheirBaselines) {
    EXPECT_TRUE(shows(editor_->material_label(), "Material: Sand"));
    EXPECT_TRUE(shows(editor_->block_label(), "Block: Dirt"));
    EXPECT_EQ(editor_->material_label()->x(), 0);
    EXPECT_EQ(editor_->material_label()->y(), 64);
    EXPECT_EQ(editor_->block_label()->x(), 0);
    EXPECT_EQ(editor_->block_label()->y(), 192);
}

TEST_F(EditorLabels, FollowTheMaterialKeys) {
    next_material();
    EXPECT_TRUE(shows(editor_->material_label(), "Material: Dirt"));
    // The first step back undoes the step forward and returns to Sand. The second goes past the
    // start and wraps round to Smoke, the last entry of the ring.
    previous_material();
    previous_material();
    EXPECT_TRUE(shows(editor_->material_label(), "Material: Smoke"));
    editor_->set_material(MaterialKind::FireSpark);  // outside the ring
    EXPECT_TRUE(shows(editor_->material_label(), "Material: FireSpark"));
    EXPECT_TRUE(shows(editor_->block_label(), "Block: Dirt"));
}

TEST_F(EditorLabels, WallModeShowsTheWallAndBlockModeTheBlock) {
    editor_->toggle_wall_mode();
    EXPECT_TRUE(shows(editor_->block_label(), "Wall: Dirt"));
    editor_->toggle_wall_mode();
    EXPECT_TRUE(shows(editor_->block_label(), "Block: Dirt"));
    // Three steps from Dirt pass Grass and Wood and stop at Stone, so the label checks below can
    // tell the block apart from the wall, which is still Dirt.
    next_block();
    next_block();
    next_block();
    EXPECT_TRUE(shows(editor_->block_label(), "Block: Stone"));
    editor_->toggle_wall_mode();
    // Block and wall are separate selections sharing one label. Emptying the wall must leave Stone
    // in place for when the mode is switched back.
    editor_->set_wall(NO_WALL);
    EXPECT_TRUE(shows(editor_->block_label(), "Wall: Empty"));
    editor_->toggle_wall_mode();
    EXPECT_TRUE(shows(editor_->block_label(), "Block: Stone"));
    EXPECT_TRUE(shows(editor_->material_label(), "Material: Sand"));
}

TEST_F(EditorLabels, HintsAreTheTableInOrder) {
    const auto& elements = editor_->elements();
    // Stops the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(elements.size(), HINT_ELEMENTS.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        const HintElement& hint = HINT_ELEMENTS[i];
        if (hint.kind == HintElement::Kind::Text) {
            // The cast gives null when the element at this place is of another type; the assertion
            // then ends the test before the pointer is used.
            const auto* text = dynamic_cast<const TextLabel*>(elements[i].get());
            ASSERT_NE(text, nullptr) << i;
            EXPECT_EQ(text->glyphs(), (*small_)->layout(hint.content)) << hint.content;
            EXPECT_EQ(text->x(), hint.x);
            EXPECT_EQ(text->y(), hint.y);
        } else {
            const auto* sprite = dynamic_cast<const Sprite*>(elements[i].get());
            ASSERT_NE(sprite, nullptr) << i;
            // The sprite is expected to keep the table's own coordinates, including negative ones
            // that count from the right or bottom edge, and not window positions.
            EXPECT_EQ(sprite->x, hint.x);
            EXPECT_EQ(sprite->y, hint.y);
            // At half scale the 100 x 100 picture covers 50 x 50 pixels on screen.
            EXPECT_EQ(sprite->scale_x, 0.5f);
            EXPECT_EQ(sprite->scale_y, 0.5f);
            EXPECT_EQ(sprite->width(), 100u) << hint.content;
            EXPECT_EQ(sprite->height(), 100u) << hint.content;
        }
    }
}

TEST_F(EditorLabels, AMissingHintPictureStopsWithItsPath) {
    // The hint pictures are found by relative paths, so a working directory without a `sprites`
    // folder makes the first one fail. The renderers were loaded during setup and are not
    // affected.
    const std::filesystem::path fonts_only =
        std::filesystem::temp_directory_path() / "duskmire_fonts_only";
    std::filesystem::create_directories(fonts_only);
    // The change of directory is inside the death statement, so it happens in the child process
    // only and later tests keep their working directory. The path expected is that of the first
    // picture in the hint table.
    EXPECT_DEATH(
        {
            std::filesystem::current_path(fonts_only);
            EditorOverlay(*large_, *small_, gpu_->context(800, 600));
        },
        "Could not load texture file sprites/buttons/keyboard-and-mouse/Dark/1_Key_Dark.png");
}

}  // namespace
}  // namespace duskmire
