#version 450

// Expands a tile's point into its 32 by 32 pixel quad, textured with the frame `style` of the
// kind's picture strip (frames side by side, each the strip's full height). The strips are the
// layers of one array image, each padded to the largest strip: the coordinates are scaled to
// the strip's share of its layer.

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

layout(location = 0) flat in uint tileId[];
layout(location = 1) flat in uint style[];
layout(location = 2) flat in uint masked[];

layout(location = 0) flat out uint oTileId;
layout(location = 1) flat out uint oMasked;
layout(location = 2) out vec2 texCoord;

layout(push_constant) uniform PushConstantData {
    ivec2 map_size;
    layout(offset = 16) mat4 projection;
    float frames[5];
} pc;

layout(set = 0, binding = 3) uniform TilePictureScales {
    vec4 scale[5];
} pictures;

void corner(vec4 position, vec2 offset, vec2 tex, vec2 strip_scale) {
    gl_Position = pc.projection * (position + vec4(offset, 0.0, 0.0));
    texCoord = tex * strip_scale;
    oTileId = tileId[0];
    oMasked = masked[0];
    EmitVertex();
}

void main() {
    // An empty position would only make a fully transparent quad: it makes none.
    if (tileId[0] == 0u) {
        return;
    }
    vec2 strip_scale = pictures.scale[tileId[0] - 1u].xy;
    float frames = pc.frames[tileId[0] - 1u];
    float fw = 1.0 / frames;
    float tileX = float(style[0]) / frames;
    vec4 position = gl_in[0].gl_Position;
    corner(position, vec2(0.0, 0.0), vec2(tileX, 0.0), strip_scale);
    corner(position, vec2(1.0, 0.0), vec2(tileX + fw, 0.0), strip_scale);
    corner(position, vec2(0.0, 1.0), vec2(tileX, 1.0), strip_scale);
    corner(position, vec2(1.0, 1.0), vec2(tileX + fw, 1.0), strip_scale);
    EndPrimitive();
}
