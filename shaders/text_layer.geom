#version 450

// Expands a glyph's point into the quad of its bitmap: `offset` is the bottom-left corner
// relative to the text position (y down), `dimensions` the bitmap's size; texture row 0, the
// bitmap's top row, lies at the quad's top edge.

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

layout(location = 0) flat in uint glyphIndex[];
layout(location = 1) flat in vec2 dimensions[];
layout(location = 2) flat in vec2 offset[];

layout(location = 0) flat out uint oGlyphIndex;
layout(location = 1) out vec2 texCoord;

layout(push_constant) uniform PushConstantData {
    mat4 projection;
} pc;

void corner(vec2 position, vec2 tex) {
    gl_Position = pc.projection * vec4(position, 0.0, 1.0);
    texCoord = tex;
    oGlyphIndex = glyphIndex[0];
    EmitVertex();
}

void main() {
    vec2 o = offset[0];
    vec2 size = dimensions[0];
    corner(vec2(o.x, o.y - size.y), vec2(0.0, 0.0));
    corner(vec2(o.x + size.x, o.y - size.y), vec2(1.0, 0.0));
    corner(vec2(o.x, o.y), vec2(0.0, 1.0));
    corner(vec2(o.x + size.x, o.y), vec2(1.0, 1.0));
    EndPrimitive();
}
