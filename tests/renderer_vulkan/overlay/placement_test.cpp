// Where the overlay's elements land: the anchoring of positions to the window's corners and
// the sprites' projection, with the hint table's own entries.
#include <gtest/gtest.h>

#include <cstring>

#include "renderer_vulkan/overlay/editor.h"
#include "renderer_vulkan/overlay/sprite.h"
#include "renderer_vulkan/overlay/ui_element.h"

namespace duskmire {
namespace {

// Returns the first entry whose content contains the fragment, so a fragment that occurs twice,
// such as "Previous", finds the earlier one.
const HintElement& hint(const char* content) {
    for (const HintElement& element : HINT_ELEMENTS) {
        if (std::strstr(element.content, content) != nullptr) return element;
    }
    // Records a failure without stopping the test. A reference must still be returned, so the
    // first entry stands in and the checks that follow may fail too.
    ADD_FAILURE() << "no hint " << content;
    return HINT_ELEMENTS[0];
}

TEST(AnchoredPosition, NegativeCoordinatesCountFromTheRightAndBottomEdges) {
    // Positions come from the table itself, so moving an entry there means changing the expected
    // points below. For the caption, x = -160 and y = -48 give 800 - 160 = 640 and 600 - 48 = 552.
    const HintElement& caption = hint("Place Block/Wall");
    const HintElement& right_button = hint("Mouse_Right_Key_Dark.png");
    const struct {
        const char* name;
        int32_t x;
        int32_t y;
        float w;
        float h;
        WindowPoint expected;
    } cases[] = {
        {"caption at 800 x 600", caption.x, caption.y, 800, 600, {640, 552}},
        {"caption at 1280 x 720", caption.x, caption.y, 1280, 720, {1120, 672}},
        {"right button at 800 x 600", right_button.x, right_button.y, 800, 600, {576, 536}},
        {"right button at 1280 x 720", right_button.x, right_button.y, 1280, 720, {1056, 656}},
        {"left button at 800 x 600", -224, -192, 800, 600, {576, 408}},
        {"left button at 1024 x 768", -224, -192, 1024, 768, {800, 576}},
        {"0 is the left and top edge", 0, 0, 800, 600, {0, 0}},
        {"-1 is one pixel inside the right edge", -1, 64, 800, 600, {799, 64}},
        {"the axes are independent", 128, -64, 800, 600, {128, 536}},
    };
    for (const auto& c : cases) {
        // Exact comparison of floats works here because the inputs and results are small whole
        // numbers.
        EXPECT_EQ(anchored_position(c.x, c.y, c.w, c.h), c.expected) << c.name;
    }
}

TEST(SpriteProjection, TheUnitSquareCoversTheScaledPictureFromItsCorner) {
    // A 100 by 100 picture at half size, anchored at (-224, -192) in an 800 by 600 window.
    const Mat4 projection = sprite_projection(anchored_position(-224, -192, 800, 600), 100, 100,
                                              0.5f, 0.5f, 800, 600);
    // Maps clip space to pixels as an 800 x 600 viewport does: -1 becomes 0 and 1 becomes 800 or
    // 600. There is no division by w, so the projection has to leave it at 1.
    const auto to_pixel = [&](float u, float v) {
        const Vec4 clip = mat4_apply(projection, {u, v, 0.0f, 1.0f});
        return WindowPoint{(clip[0] + 1.0f) * 400.0f, (clip[1] + 1.0f) * 300.0f};
    };
    const WindowPoint top_left = to_pixel(0, 0);
    const WindowPoint bottom_right = to_pixel(1, 1);
    // The corner is 800 - 224 = 576 and 600 - 192 = 408. Half of 100 pixels added to each gives
    // 626 and 458 for the opposite corner.
    EXPECT_FLOAT_EQ(top_left.x, 576.0f);
    EXPECT_FLOAT_EQ(top_left.y, 408.0f);
    EXPECT_FLOAT_EQ(bottom_right.x, 626.0f);
    EXPECT_FLOAT_EQ(bottom_right.y, 458.0f);
}

TEST(HintElements, FourteenInDrawingOrderWithCaptionsBesideTheMouseButtons) {
    // Guards the loops below: `contents` has fourteen entries and is indexed by the table's size.
    ASSERT_EQ(HINT_ELEMENTS.size(), 14u);
    // Fragments, not whole contents. "Previous" and "Next" occur twice, once for each group of
    // keys, so only the index tells them apart.
    const char* const contents[] = {
        "Previous", "Next", "1_Key_Dark", "2_Key_Dark", "Place Material", "Mouse_Left",
        "Previous", "Next", "9_Key_Dark", "0_Key_Dark", "Remove Block/Wall", "Mouse_Middle",
        "Place Block/Wall", "Mouse_Right"};
    for (size_t i = 0; i < HINT_ELEMENTS.size(); ++i) {
        EXPECT_NE(std::strstr(HINT_ELEMENTS[i].content, contents[i]), nullptr) << i;
        // The kind is checked against the content itself: an entry naming a .png file must be a
        // picture and every other one a text.
        const bool picture = std::strstr(HINT_ELEMENTS[i].content, ".png") != nullptr;
        EXPECT_EQ(HINT_ELEMENTS[i].kind,
                  picture ? HintElement::Kind::Picture : HintElement::Kind::Text)
            << i;
    }
    // Each mouse caption starts 64 pixels right of its picture's left edge, 16 below its top.
    for (size_t i : {4u, 10u, 12u}) {
        // Relies on each mouse caption being listed directly before its picture: 4 with 5, 10 with
        // 11, 12 with 13. Reordering the table breaks these pairs.
        const HintElement& caption = HINT_ELEMENTS[i];
        const HintElement& picture = HINT_ELEMENTS[i + 1];
        EXPECT_EQ(caption.x - picture.x, 64) << caption.content;
        EXPECT_EQ(caption.y - picture.y, 16) << caption.content;
    }
}

}  // namespace
}  // namespace duskmire
