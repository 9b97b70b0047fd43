#version 450

// The material image over the unit quad, or over the parts of it that hold cells: a corner in
// unit-quad coordinates is both the point to place and the texture coordinate, so the texture
// spans the whole quad exactly.

layout(location = 0) in vec2 position;

layout(location = 0) out vec2 tex_coords;

layout(push_constant) uniform PushConstantData {
    mat4 projection;
    int is_for_tile_layer;
} pc;

void main() {
    gl_Position = pc.projection * vec4(position, 0.0, 1.0);
    tex_coords = position;
}
