#pragma once

// Whether the editor overlay may draw its hint texts before its hint pictures instead of in
// list order. Pure; used by the overlay's draw on the main thread.
//
// Each switch between the text pipeline and a picture's pipeline makes a software rasteriser set
// up all 98 glyph images of the text renderer again (llvmpipe also re-references each in its
// scene): in list order the hints switch at nearly every element. Drawn as two runs, the texts
// and the pictures each keep their pipeline and the texts their descriptor set bound. The
// pixels stay the same as long as no picture shares a pixel with a text listed after it.

#include <span>

#include "renderer_vulkan/overlay/ui_element.h"

namespace duskmire {

// A hint element's kind and the window pixels it covers.
struct HintBounds {
    bool is_text = false;
    WindowRect rect;
};

// Whether two rectangles come within a pixel of each other: a margin for rounding in the
// stages' projections, so that rectangles that only touch count as overlapping.
inline bool near_or_overlapping(const WindowRect& a, const WindowRect& b) {
    constexpr float margin = 1.0f;
    if (a.empty() || b.empty()) return false;
    return a.left < b.right + margin && b.left < a.right + margin &&
           a.top < b.bottom + margin && b.top < a.bottom + margin;
}

// True when drawing every text of `hints` (in list order) and then every picture (in list
// order) gives the pixels of drawing `hints` in list order: no picture lies within a pixel of a
// text that follows it in the list. (A text before a picture keeps its order either way.)
inline bool hint_texts_may_go_first(std::span<const HintBounds> hints) {
    for (size_t picture = 0; picture < hints.size(); ++picture) {
        if (hints[picture].is_text) continue;
        for (size_t text = picture + 1; text < hints.size(); ++text) {
            if (hints[text].is_text && near_or_overlapping(hints[picture].rect, hints[text].rect)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace duskmire
