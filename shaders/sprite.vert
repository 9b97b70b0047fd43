#version 450

// A unit-quad corner placed by the projection; the corner is also the texture coordinate, so
// (0, 0) samples the picture's top-left texel.

layout(location = 0) in vec2 position;
layout(location = 0) out vec2 tex_coords;

layout(push_constant) uniform PushConstantData {
    mat4 projection;
} pc;

void main() {
    gl_Position = pc.projection * vec4(position, 0.0, 1.0);
    tex_coords = position;
}
