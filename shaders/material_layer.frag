#version 450

// One texel per material cell, in the main pass. Mask cells are opaque pure blue and made fully
// transparent here, so they are never seen; the comparison is exact, which nearest sampling of
// the sRGB image allows. The mask pass has a stage of its own (material_mask.frag) that keeps
// them.

#include "material_texel.glsl"

// A fully transparent fragment leaves the target as it is under the alpha blending, so it is
// discarded rather than blended: same picture, and most of the view (empty cells, the sky) then
// costs no blending and no write.
void main() {
    const vec4 color = material_texel();
    if (color.a == 0.0) {
        discard;
    }
    if (color.r == 0.0 && color.b == 1.0 && color.g == 0.0 && color.a == 1.0) {
        discard;  // (0, 0, 0, 0): mask cells are never seen
    }
    f_color = color;
}
