#version 450

// One texel per material cell, drawn into the mask image: every cell in its own colour, mask
// cells in their opaque pure blue, which the tile layer looks for. A fully transparent texel
// would leave the cleared pixel as it is, so it is discarded. The main pass's stage
// (material_layer.frag) also hides the mask cells; here nothing else is tested per fragment.

#include "material_texel.glsl"

void main() {
    const vec4 color = material_texel();
    if (color.a == 0.0) {
        discard;
    }
    f_color = color;
}
