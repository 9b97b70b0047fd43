/*
 * Builds a frame as wide and high as the silhouette by passing each inside pixel's wrapped texture
 * colour through edge_shade; pixels outside are never written.
 */
#include "art/block_frame.h"

#include "art/block_textures.h"

namespace duskmire::art {

Image shade_block_frame(const Silhouette& silhouette, const Image& texture, const Ramp& ramp) {
    const int size = silhouette.size();
    Image frame(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!silhouette.inside(x, y)) {
                continue;
            }
            frame.set(x, y, edge_shade(silhouette, x, y, texel(texture, x, y), ramp));
        }
    }
    return frame;
}

}  // namespace duskmire::art
