#version 450

// The picture's texel at the quad's texture coordinate. A fully transparent texel would leave
// the pixel as it is under the alpha blending: it is discarded instead.

layout(location = 0) in vec2 tex_coords;
layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler2D tex;

void main() {
    f_color = texture(tex, tex_coords);
    if (f_color.a == 0.0) {
        discard;
    }
}
