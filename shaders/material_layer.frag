#version 450

// One texel per material cell. Mask cells are opaque pure blue: kept as they are when drawing
// into the mask image, made fully transparent in the main pass. The comparison is exact, which
// nearest sampling of the sRGB image allows.

layout(location = 0) in vec2 tex_coords;

layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler2D tex;

layout(push_constant) uniform PushConstantData {
    mat4 projection;
    int is_for_tile_layer;
} pc;

void main() {
    vec4 color = texture(tex, tex_coords);
    if (pc.is_for_tile_layer == 0 && color.r == 0.0 && color.b == 1.0 && color.g == 0.0 &&
        color.a == 1.0) {
        f_color = vec4(0.0, 0.0, 0.0, 0.0);
    } else {
        f_color = color;
    }
}
