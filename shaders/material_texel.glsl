// The material texel under a fragment of the material quad, shared by the two material
// fragment stages. Nearest sampling of the one level at a fragment centre is the texel under
// it: fetched directly, with no level-of-detail work. The centres never fall on a texel border
// (a texel covers 4 by 4 pixels from a whole pixel), and the quad spans the texture exactly.

layout(location = 0) in vec2 tex_coords;

layout(location = 0) out vec4 f_color;

layout(set = 0, binding = 0) uniform sampler2D tex;

vec4 material_texel() {
    return texelFetch(tex, ivec2(tex_coords * vec2(textureSize(tex, 0))), 0);
}
