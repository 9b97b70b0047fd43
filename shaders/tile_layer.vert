#version 450

// One point per view position; the position follows from the vertex index and the view
// width, in tile units. The geometry stage projects it.

layout(location = 0) in uint tile_id;
layout(location = 1) in uint style;
layout(location = 2) in uint masked;

layout(location = 0) flat out uint otileId;
layout(location = 1) flat out uint ostyle;
layout(location = 2) flat out uint omasked;

layout(push_constant) uniform PushConstantData {
    ivec2 map_size;
    layout(offset = 16) mat4 projection;
    float frames[5];
} pc;

void main() {
    int i = gl_VertexIndex;
    int x = i % pc.map_size.x;
    int y = i / pc.map_size.x;
    gl_Position = vec4(float(x), float(y), 0.0, 1.0);
    otileId = tile_id;
    ostyle = style;
    omasked = masked;
}
