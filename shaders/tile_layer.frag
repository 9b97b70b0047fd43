#version 450

// Draws a tile's frame. A masked tile shows only on the pixels where the mask image holds
// mask cells (opaque pure blue); unmasked tiles ignore the mask image.

layout(location = 0) flat in uint tileId;
layout(location = 1) flat in uint masked;
layout(location = 2) in vec2 tex_coords;

layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler samp;
layout(set = 0, binding = 1) uniform texture2D textures[5];
layout(set = 0, binding = 2) uniform sampler2D mask;

// The picture of a kind. Each array element is named by a constant, so the per-point choice
// needs no dynamic-indexing feature; the pictures have one level, so level 0 is what an
// implicit level would give, also where neighbouring pixels of a masked tile are hidden.
vec4 tile_picture(uint id, vec2 uv) {
    switch (id) {
        case 1u: return textureLod(sampler2D(textures[0], samp), uv, 0.0);
        case 2u: return textureLod(sampler2D(textures[1], samp), uv, 0.0);
        case 3u: return textureLod(sampler2D(textures[2], samp), uv, 0.0);
        case 4u: return textureLod(sampler2D(textures[3], samp), uv, 0.0);
        case 5u: return textureLod(sampler2D(textures[4], samp), uv, 0.0);
    }
    return vec4(0.0);
}

void main() {
    ivec2 pixel_pos = ivec2(gl_FragCoord.xy);
    vec4 mat_color = texelFetch(mask, pixel_pos, 0);
    bool visible = tileId > 0u && (masked == 0u || (mat_color.b == 1.0 && mat_color.a == 1.0));
    if (visible) {
        f_color = tile_picture(tileId, tex_coords);
    } else {
        f_color = vec4(0.0, 0.0, 0.0, 0.0);
    }
}
