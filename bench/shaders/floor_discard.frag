#version 450

// One texel fetch; a fully transparent texel leaves the pixel alone and is discarded.

layout(location = 0) in vec2 tex_coords;
layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler2D tex;

void main() {
    f_color = texture(tex, tex_coords);
    if (f_color.a == 0.0) {
        discard;
    }
}
