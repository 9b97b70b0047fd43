#pragma once

#include "art/image.h"
#include "art/palettes.h"
#include "art/silhouette.h"

namespace duskmire::art {

// Paints a block frame: the seamless texture inside the silhouette, a dark outline on the edge
// pixels, a lit rim along open tops and a shadowed rim along open bottoms and sides. The
// texture is read at (x + texture_offset, y + texture_offset), so frames larger than the
// texture (walls) can line their tile up with the texture's period.
Image shade_block_frame(const Silhouette& silhouette, const Image& texture, const Ramp& ramp,
                        int texture_offset = 0);

}  // namespace duskmire::art
