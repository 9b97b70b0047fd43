#version 450

// One texel per material cell. Mask cells are opaque pure blue: kept as they are when drawing
// into the mask image, made fully transparent in the main pass. The comparison is exact, which
// nearest sampling of the sRGB image allows.

layout(location = 0) in vec2 tex_coords;

layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler2D tex;

layout(push_constant) uniform PushConstantData {
    mat4 projection;
    int is_for_tile_layer;
} pc;

// A fully transparent fragment leaves the target as it is under the alpha blending, so it is
// discarded rather than blended: same picture, and most of the view (empty cells, the sky) then
// costs no blending and no write.
void main() {
    // Nearest sampling of the one level at a fragment centre is the texel under it: fetched
    // directly, with no level-of-detail work. The centres never fall on a texel border (a texel
    // covers 4 by 4 pixels from a whole pixel), and the quad spans the texture exactly.
    vec4 color = texelFetch(tex, ivec2(tex_coords * vec2(textureSize(tex, 0))), 0);
    if (color.a == 0.0) {
        discard;
    }
    if (pc.is_for_tile_layer == 0 && color.r == 0.0 && color.b == 1.0 && color.g == 0.0 &&
        color.a == 1.0) {
        discard;  // (0, 0, 0, 0): mask cells are never seen
    }
    f_color = color;
}
