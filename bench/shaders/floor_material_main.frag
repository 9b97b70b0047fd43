#version 450

// The material layer's fragment work in the main pass: as floor_material.frag, and the opaque
// pure blue texels are discarded too.

layout(location = 0) in vec2 tex_coords;
layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler2D tex;

void main() {
    const vec4 color = texelFetch(tex, ivec2(tex_coords * vec2(textureSize(tex, 0))), 0);
    if (color.a == 0.0) {
        discard;
    }
    if (color.r == 0.0 && color.b == 1.0 && color.g == 0.0 && color.a == 1.0) {
        discard;
    }
    f_color = color;
}
