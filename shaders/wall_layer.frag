#version 450

// Draws a wall's frame. The dirt wall is the only wall there is, so its picture is the one
// element of `textures`.

layout(location = 0) in vec2 tex_coords;

layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler samp;
layout(set = 0, binding = 1) uniform texture2D textures[1];

void main() {
    // Nearest sampling of the one level takes the texel under the coordinate: fetched directly,
    // with no level-of-detail work. The centres never reach the strip's right edge, where
    // repeating would wrap.
    ivec2 size = textureSize(sampler2D(textures[0], samp), 0);
    vec4 color = texelFetch(sampler2D(textures[0], samp), ivec2(tex_coords * vec2(size)), 0);
    // Transparent texels change no pixel: the pipeline does not blend when the picture's alpha
    // is all or nothing, so they must not be written.
    if (color.a == 0.0) {
        discard;
    }
    f_color = color;
}
