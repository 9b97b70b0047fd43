#version 450

// One picture with no transparent texel, sampled at the interpolated coordinates: the player
// layer's stage without its discard, which such a picture never takes. A stage that may discard
// keeps the software rasteriser from treating the draw as opaque.

layout(location = 0) in vec2 tex_coords;

layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler samp;
layout(set = 0, binding = 1) uniform texture2D textures[1];

void main() {
    f_color = textureLod(sampler2D(textures[0], samp), tex_coords, 0.0);
}
