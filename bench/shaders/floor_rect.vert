#version 450

// A rectangle of the window as two triangles made from the vertex index alone (no vertex
// buffer): the corners are given in normalised device coordinates, and the texture coordinate
// runs from 0 to 1 across it.

layout(push_constant) uniform Rect {
    vec4 corners;  // left, top, right, bottom
} pc;

layout(location = 0) out vec2 tex_coords;

const vec2 kUnit[6] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0),
                             vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0));

void main() {
    const vec2 unit = kUnit[gl_VertexIndex];
    tex_coords = unit;
    gl_Position = vec4(mix(pc.corners.xy, pc.corners.zw, unit), 0.0, 1.0);
}
