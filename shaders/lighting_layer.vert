#version 450

// The lightmap drawn as one quad over the view's tiles: the unit quad's corner is both the
// point to place and the texture coordinate, so the uploaded light cells span the quad exactly.

layout(location = 0) in vec2 position;

layout(location = 0) out vec2 tex_coords;

layout(push_constant) uniform PushConstantData {
    mat4 projection;
} pc;

void main() {
    gl_Position = pc.projection * vec4(position, 0.0, 1.0);
    tex_coords = position;
}
