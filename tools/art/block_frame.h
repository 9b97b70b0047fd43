#pragma once

#include "art/image.h"
#include "art/palettes.h"
#include "art/silhouette.h"

namespace duskmire::art {

// The colour of a filled pixel of `shape` near its edge: the dark outline on the edge pixels
// (depth 1), a lit rim along open tops, a shadowed rim along open bottoms and sides, and `c`,
// the texture's colour, further in. `Shape` gives `depth(x, y)` (1 on the edge, growing
// inwards) and `open_above`, `open_below`, `open_left`, `open_right` (x, y, distance), as
// `Silhouette` does.
template <class Shape>
Rgba edge_shade(const Shape& s, int x, int y, Rgba c, const Ramp& ramp) {
    const int d = s.depth(x, y);
    if (d == 1) return ramp.outline;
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

// Paints a block frame: the seamless texture inside the silhouette, shaded at its edges
// (`edge_shade`).
Image shade_block_frame(const Silhouette& silhouette, const Image& texture, const Ramp& ramp);

}  // namespace duskmire::art
