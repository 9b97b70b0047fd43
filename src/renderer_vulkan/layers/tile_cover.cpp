/*
 * Works out which view positions the tile layer fills with opaque texels and drops the walls this
 * hides. The pictures are reduced once to one flag per frame by opaque_frames; each frame's scan
 * then passes its tile points through cover_tiles, which stamps the flags with the view they
 * belong to. hide_covered_walls reads those flags only when that stamp matches its own view, so
 * cover_tiles must run first for the same size and origin.
 */
#include "renderer_vulkan/layers/tile_cover.h"

#include <algorithm>
#include <cmath>

namespace duskmire {

std::vector<bool> opaque_frames(const Picture& picture, uint32_t frames) {
    std::vector<bool> opaque(frames, false);
    if (frames == 0 || picture.width == 0 || picture.height == 0) return opaque;
    // Kept fractional, as the width need not divide evenly: 50 columns in 20 frames give 2.5, so
    // frame 1 checks columns 2 to 4 and shares column 2 with frame 0.
    const double frame_width = static_cast<double>(picture.width) / frames;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // Every column the frame's texture range touches, a partly covered one included.
        const auto first = static_cast<uint32_t>(std::floor(frame * frame_width));
        const auto end = std::min(picture.width,
                                  static_cast<uint32_t>(std::ceil((frame + 1) * frame_width)));
        // An empty column range counts as not opaque, so it can never hide a wall.
        bool all = first < end;
        for (uint32_t y = 0; all && y < picture.height; ++y) {
            for (uint32_t x = first; all && x < end; ++x) {
                all = picture.rgba[(size_t{y} * picture.width + x) * 4 + 3] == 255;
            }
        }
        opaque[frame] = all;
    }
    return opaque;
}

void cover_tiles(std::span<const TileVertex> front, std::span<const TileVertex> back,
                 TileViewSize view_size, WorldTilePosition origin, const OpaqueFrames& opaque,
                 TileCover& cover) {
    cover.view_size = view_size;
    cover.origin = origin;
    cover.covered.resize(front.size());
    for (size_t i = 0; i < front.size(); ++i) {
        // A position without a back entry is judged by its front entry alone.
        cover.covered[i] = opaque.covers(front[i]) || (i < back.size() && opaque.covers(back[i]));
    }
}

void hide_covered_walls(std::span<const WallVertex> walls, TileViewSize view_size,
                        WorldTilePosition origin, const TileCover& cover,
                        std::vector<WallVertex>& drawn) {
    drawn.assign(walls.begin(), walls.end());
    // A stale cover leaves the walls as copied above: drawing too many costs time, while hiding by
    // another view's flags would leave holes.
    if (!(cover.view_size == view_size) || cover.origin != origin ||
        cover.covered.size() != walls.size()) {
        return;
    }
    const size_t width = view_size.width;
    // Walls on the view's border stay, since some of their neighbours have no flag. Writing row +
    // 1 < height avoids the unsigned wrap of height - 1 at height 0.
    const size_t height = view_size.height;
    // A column's flag: its three rows around the wall's row all covered.
    for (size_t row = 1; row + 1 < height; ++row) {
        const uint8_t* above = cover.covered.data() + (row - 1) * width;
        const uint8_t* here = above + width;
        const uint8_t* below = here + width;
        for (size_t column = 1; column + 1 < width; ++column) {
            if (drawn[row * width + column].wall_id == 0) continue;
            bool hidden = true;
            for (size_t c = column - 1; hidden && c <= column + 1; ++c) {
                hidden = above[c] != 0 && here[c] != 0 && below[c] != 0;
            }
            if (hidden) drawn[row * width + column] = WallVertex{};
        }
    }
}

}  // namespace duskmire
