#version 450

// Expands the player's point into the character's quad, textured with the frame (x_frame,
// y_frame) of the sheet and mirrored horizontally when `flipped` is not 0.

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

layout(location = 0) flat in uint x_frame[];
layout(location = 1) flat in uint y_frame[];

layout(location = 0) out vec2 tex_coord;

layout(push_constant) uniform PushConstantData {
    mat4 projection;
    float x_frames;
    float y_frames;
    float flipped;
} pc;

void corner(vec4 p, vec2 offset, vec2 tex) {
    gl_Position = pc.projection * (p + vec4(offset, 0.0, 0.0));
    tex_coord = tex;
    EmitVertex();
}

void main() {
    float x = float(x_frame[0]) / pc.x_frames;
    float y = float(y_frame[0]) / pc.y_frames;
    float width = 1.0 / pc.x_frames;
    float height = 1.0 / pc.y_frames;
    // The left and right texture edges of the frame, swapped when mirrored.
    float left = pc.flipped == 0.0 ? x : x + width;
    float right = pc.flipped == 0.0 ? x + width : x;
    vec4 p = gl_in[0].gl_Position;
    corner(p, vec2(0.0, 0.0), vec2(left, y));
    corner(p, vec2(1.0, 0.0), vec2(right, y));
    corner(p, vec2(0.0, 1.0), vec2(left, y + height));
    corner(p, vec2(1.0, 1.0), vec2(right, y + height));
    EndPrimitive();
}
