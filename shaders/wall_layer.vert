#version 450

// One point per view position; the position follows from the vertex index and the view
// width, in tile units. The geometry stage projects it.

layout(location = 0) in uint wall_id;
layout(location = 1) in uint style;

layout(location = 0) flat out uint out_wall_id;
layout(location = 1) flat out uint out_style;

layout(push_constant) uniform PushConstantData {
    ivec2 map_size;
    layout(offset = 16) mat4 projection;
    float frames;
    layout(offset = 88) vec2 padding;
} pc;

void main() {
    int i = gl_VertexIndex;
    int x = i % pc.map_size.x;
    int y = i / pc.map_size.x;
    gl_Position = vec4(float(x), float(y), 0.0, 1.0);
    out_wall_id = wall_id;
    out_style = style;
}
