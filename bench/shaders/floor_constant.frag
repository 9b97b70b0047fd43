#version 450

// The cheapest fragment stage: one constant colour, half transparent (blended pipelines mix it).

layout(location = 0) in vec2 tex_coords;  // unused: the vertex stage is shared
layout(location = 0) out vec4 f_color;

void main() {
    f_color = vec4(0.3, 0.5, 0.7, 0.5);
}
