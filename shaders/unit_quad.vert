#version 450

// A picture over one quad (the backdrop, the lightmap, a sprite): the unit quad's corner is both
// the point that the projection places and the texture coordinate, so the picture spans the
// quad exactly once, its top-left texel at corner (0, 0).

layout(location = 0) in vec2 position;

layout(location = 0) out vec2 tex_coords;

layout(push_constant) uniform PushConstantData {
    mat4 projection;
} pc;

void main() {
    gl_Position = pc.projection * vec4(position, 0.0, 1.0);
    tex_coords = position;
}
