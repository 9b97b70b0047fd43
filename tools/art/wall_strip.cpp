#include "art/wall_strip.h"

#include "art/block_frame.h"
#include "art/block_textures.h"
#include "art/palettes.h"
#include "art/silhouette.h"
#include "art/tile_sides.h"

namespace duskmire::art {

Image dirt_wall_strip() {
    constexpr EdgeStyle edges{.size = wall_frame_size, .margin = 2, .corner_radius = 6.0F, .roughness = 2, .seed = 31};
    // The tile starts 8 pixels into the frame; half the texture's period lines it up with the
    // walls beside it.
    constexpr int tile_offset = texture_size / 2;
    const Image texture = dirt_wall_texture(17);
    Image strip(block_frame_count * wall_frame_size, wall_frame_size);
    for (int frame = 0; frame < block_frame_count; ++frame) {
        const Silhouette silhouette(block_frame_sides(frame), edges);
        strip.paste(shade_block_frame(silhouette, texture, dirt_wall_ramp, tile_offset), frame * wall_frame_size, 0);
    }
    return strip;
}

}  // namespace duskmire::art
