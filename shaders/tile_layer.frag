#version 450

// Draws a tile's frame. A masked tile shows only on the pixels where the mask image holds
// mask cells (opaque pure blue); unmasked tiles ignore the mask image.

layout(location = 0) flat in uint tileId;
layout(location = 1) flat in uint masked;
layout(location = 2) in vec2 tex_coords;

layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler samp;
// The picture strips of kinds 1 to 5 as layers 0 to 4: one sample whatever the kind, with no
// dynamic indexing of an array of images.
layout(set = 0, binding = 1) uniform texture2DArray textures;
layout(set = 0, binding = 2) uniform sampler2D mask;

void main() {
    bool visible = tileId > 0u;
    // Only masked tiles look at the mask image.
    if (visible && masked != 0u) {
        vec4 mat_color = texelFetch(mask, ivec2(gl_FragCoord.xy), 0);
        visible = mat_color.b == 1.0 && mat_color.a == 1.0;
    }
    // A hidden fragment would be (0, 0, 0, 0), which the alpha blending leaves without effect:
    // it is discarded instead, as is a fully transparent texel of a picture.
    if (!visible) {
        discard;
    }
    // The pictures have one level, so level 0 is what an implicit level would give, also where
    // neighbouring pixels of a masked tile are hidden.
    f_color = textureLod(sampler2DArray(textures, samp), vec3(tex_coords, float(tileId - 1u)),
                         0.0);
    if (f_color.a == 0.0) {
        discard;
    }
}
