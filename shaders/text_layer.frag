#version 450

// A glyph's texel: per-channel coverage, which the blending turns into white text. Each glyph
// has an image of its own, picked from the array by the glyph's index. A texel without
// coverage would leave the pixel as it is: it is discarded instead.
//
// The index differs between the glyphs of one draw. Vulkan 1.0 leaves indexing an image array
// by a value that is not uniform across the draw to the driver; lavapipe handles it, a driver
// that does not would need the non-uniform qualifier of descriptor indexing.

#include "renderer_vulkan/text/glyph_slots.h"

layout(location = 0) flat in uint glyphIndex;
layout(location = 1) in vec2 tex_coords;

layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler samp;
layout(set = 0, binding = 1) uniform texture2D tex[GLYPH_IMAGE_SLOTS];

void main() {
    f_color = texture(sampler2D(tex[glyphIndex], samp), tex_coords);
    if (f_color == vec4(0.0)) {
        discard;
    }
}
