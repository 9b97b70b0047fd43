#version 450

// One picture sampled at the interpolated coordinates; the player's sheet and the backdrop share
// this stage.

layout(location = 0) in vec2 tex_coords;

layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler samp;
layout(set = 0, binding = 1) uniform texture2D textures[1];

void main() {
    // The pictures have one level, so level 0 is what an implicit level would give. The player's
    // quad may lie between pixels, so a coordinate may reach the picture's edge: the sampler's
    // repeat takes care of it.
    vec4 color = textureLod(sampler2D(textures[0], samp), tex_coords, 0.0);
    // Transparent texels change no pixel: the pipelines do not blend when a picture's alpha is
    // all or nothing, so they must not be written.
    if (color.a == 0.0) {
        discard;
    }
    f_color = color;
}
