#version 450

// One linearly filtered sample of the sRGB lightmap; the pipeline's blending multiplies it
// into what the world layers drew.

layout(location = 0) in vec2 tex_coords;

layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler2D tex;

void main() {
    f_color = texture(tex, tex_coords);
}
