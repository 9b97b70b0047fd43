// When the overlay may draw its hint texts before its pictures: only when that changes no pixel.
#include "renderer_vulkan/overlay/hint_order.h"

#include <vector>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

// The flag marks a text. List order is drawing order, so the place of these entries in a case
// matters as much as their rectangles.
HintBounds text(WindowRect rect) { return {true, rect}; }
HintBounds picture(WindowRect rect) { return {false, rect}; }

TEST(HintOrder, TextsGoFirstUnlessAPictureMeetsATextListedAfterIt) {
    // Left, top, right, bottom: a 50 x 50 picture ending at y = 114. A text starting at 114.5 is
    // half a pixel away and still counts as meeting it; one starting at 115.5 does not. Only a
    // picture listed before a text matters, since moving texts forward leaves the order within
    // each kind as it was.
    const WindowRect key{0, 64, 50, 114};
    const struct {
        const char* name;
        std::vector<HintBounds> hints;
        bool texts_first;
    } cases[] = {
        {"nothing", {}, true},
        {"apart", {text({0, 116, 60, 132}), picture(key), text({640, 412, 700, 428})}, true},
        {"a picture over a text listed after it", {picture(key), text({10, 100, 40, 120})},
         false},
        {"a text under a picture listed after it keeps its order",
         {text({10, 100, 40, 120}), picture(key)}, true},
        {"a picture over a later picture", {picture(key), picture(key)}, true},
        {"a text over a later text", {text(key), text(key)}, true},
        {"touching edges", {picture(key), text({50, 64, 90, 114})}, false},
        {"within a pixel", {picture(key), text({0, 114.5f, 40, 130})}, false},
        {"a pixel and more apart", {picture(key), text({0, 115.5f, 40, 130})}, true},
        {"a text without glyphs", {picture(key), text({})}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hint_texts_may_go_first(c.hints), c.texts_first) << c.name;
    }
}

}  // namespace
}  // namespace duskmire
