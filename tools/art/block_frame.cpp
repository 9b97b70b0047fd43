#include "art/block_frame.h"

#include "art/block_textures.h"

namespace duskmire::art {

namespace {

Rgba rim_colour(const Silhouette& s, int x, int y, Rgba c, const Ramp& ramp) {
    const int d = s.depth(x, y);
    if (d == 2) {
        if (s.open_above(x, y, 2)) return mix(c, ramp.highlight, 0.55F);
        if (s.open_below(x, y, 2)) return mix(c, ramp.outline, 0.45F);
        if (s.open_left(x, y, 2) || s.open_right(x, y, 2)) return mix(c, ramp.shadow, 0.55F);
        return mix(c, ramp.shadow, 0.35F);  // the inside of a rounded or notched corner
    }
    if (d == 3) {
        if (s.open_above(x, y, 3)) return mix(c, ramp.light, 0.3F);
        if (s.open_below(x, y, 3)) return mix(c, ramp.shadow, 0.45F);
    }
    return c;
}

}  // namespace

Image shade_block_frame(const Silhouette& silhouette, const Image& texture, const Ramp& ramp,
                        int texture_offset) {
    const int size = silhouette.size();
    Image frame(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!silhouette.inside(x, y)) {
                continue;
            }
            const Rgba c = texel(texture, x + texture_offset, y + texture_offset);
            frame.set(x, y, silhouette.depth(x, y) == 1 ? ramp.outline : rim_colour(silhouette, x, y, c, ramp));
        }
    }
    return frame;
}

}  // namespace duskmire::art
