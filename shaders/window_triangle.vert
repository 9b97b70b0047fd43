#version 450

// One triangle over the whole window and beyond (clip space -1 to 3 each way), with no vertex
// buffer: a scissor picks the part drawn, which no triangle edge crosses.

void main() {
    const vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
