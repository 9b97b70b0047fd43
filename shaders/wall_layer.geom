#version 450

// Expands a wall's point into a quad that overhangs its tile by `padding` (16 pixels in clip
// space) on every side, textured with the frame `style` of the wall strip (frames side by side,
// each the strip's full height).

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

layout(location = 0) flat in uint wall_id[];
layout(location = 1) flat in uint style[];

layout(location = 0) out vec2 tex_coord;

layout(push_constant) uniform PushConstantData {
    ivec2 map_size;
    layout(offset = 16) mat4 projection;
    float frames;
    layout(offset = 88) vec2 padding;
} pc;

void corner(vec4 position, vec2 offset, vec2 overhang, vec2 tex) {
    vec4 p = pc.projection * (position + vec4(offset, 0.0, 0.0));
    gl_Position = vec4(p.xy + overhang * pc.padding, p.zw);
    tex_coord = tex;
    EmitVertex();
}

void main() {
    // A position without a wall would only make a fully transparent quad: it makes none.
    if (wall_id[0] == 0u) {
        return;
    }
    float fw = 1.0 / pc.frames;
    float wallX = float(style[0]) / pc.frames;
    vec4 position = gl_in[0].gl_Position;
    corner(position, vec2(0.0, 0.0), vec2(-1.0, -1.0), vec2(wallX, 0.0));
    corner(position, vec2(1.0, 0.0), vec2(1.0, -1.0), vec2(wallX + fw, 0.0));
    corner(position, vec2(0.0, 1.0), vec2(-1.0, 1.0), vec2(wallX, 1.0));
    corner(position, vec2(1.0, 1.0), vec2(1.0, 1.0), vec2(wallX + fw, 1.0));
    EndPrimitive();
}
