#version 450

// Triangles from a vertex buffer, each corner in window units (0 to 1 across the window, outside
// it beyond the edges), which are also its texture coordinate: the texture spans the window.

layout(location = 0) in vec2 position;

layout(location = 0) out vec2 tex_coords;

void main() {
    tex_coords = position;
    gl_Position = vec4(2.0 * position - 1.0, 0.0, 1.0);
}
