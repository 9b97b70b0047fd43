/*
 * Draws tile strips frame by frame and pastes the frames side by side. The plain kinds cut one
 * texture to a silhouette per frame and shade its edges. Grass begins with the same shading of
 * earth, then paints over it in a fixed order: side fringes, turf, corner tufts. The scattered
 * choices made here hash a position with a fixed seed, so they repeat on every run.
 */
#include "art/block_strips.h"

#include <algorithm>
#include <functional>

#include "art/block_frame.h"
#include "art/block_textures.h"
#include "art/hash_noise.h"
#include "art/palettes.h"
#include "art/tile_sides.h"

namespace duskmire::art {

namespace {

constexpr int size = tile_frame_size;

constexpr EdgeStyle dirt_edges{.size = size, .margin = 0, .corner_radius = 3.5F, .roughness = 1, .seed = 21};
constexpr EdgeStyle wood_edges{.size = size, .margin = 0, .corner_radius = 2.5F, .roughness = 0, .seed = 22};
constexpr EdgeStyle stone_edges{.size = size, .margin = 0, .corner_radius = 2.5F, .roughness = 0, .seed = 23};

// Calls draw_frame with 0, 1, 2 and so on, and puts each result at its own multiple of size: frame
// 3 starts at x = 48. The callback has to return a picture no wider than size, or the next paste
// covers part of it.
Image strip_of(int frames, const std::function<Image(int)>& draw_frame) {
    Image strip(frames * size, size);
    for (int frame = 0; frame < frames; ++frame) {
        strip.paste(draw_frame(frame), frame * size, 0);
    }
    return strip;
}

// One texture serves all frames and is read from each frame's own corner, so neighbouring tiles
// continue each other's surface whatever their shapes.
Image plain_strip(const Image& texture, const Ramp& ramp, const EdgeStyle& edges) {
    return strip_of(block_frame_count, [&](int frame) {
        return shade_block_frame(Silhouette(block_frame_sides(frame), edges), texture, ramp);
    });
}

// --- Grass: the dirt block with a turf cap on open tops, a fringe down open sides, and a tuft
// wrapping each inner top corner.

constexpr uint32_t grass_seed = 40;

// Depends on the column alone, so both carved rows agree on where a blade stands.
bool blade_at(int x) { return hash_unit(grass_seed, x, 0) < 0.42F; }

// Removes the gaps between blades from the top two rows of an open top.
bool carve_blades(const TileSides& sides, int x, int y) {
    if (!sides.top) return false;
    if (y == 0) return !blade_at(x);
    // The second row opens only in columns whose first row is already open, so no hole appears
    // beneath a blade.
    if (y == 1) return !blade_at(x) && hash_unit(grass_seed, x, 1) < 0.3F;
    return false;
}

// First filled row of column x on the uncarved block: where the turf starts.
int top_row(const Silhouette& plain, int x) {
    for (int y = 0; y < size; ++y) {
        if (plain.inside(x, y)) return y;
    }
    return size;
}

// k counts rows down from the turf's start. With thickness 4, row 3 is already shadow; with
// thickness 6, rows 3 and 4 are mostly base and row 5 is shadow.
Rgba turf_colour(int x, int k, int thickness) {
    if (k <= 0) return grass_ramp.highlight;
    if (k == 1) return hash_unit(grass_seed, x, 5) < 0.6F ? grass_ramp.highlight : grass_ramp.light;
    if (k == 2) return hash_unit(grass_seed, x, 6) < 0.5F ? grass_ramp.light : grass_ramp.base;
    if (k < thickness - 1) return hash_unit(grass_seed, x, 7 + k) < 0.8F ? grass_ramp.base : grass_ramp.light;
    return grass_ramp.shadow;
}

void add_turf(Image& frame, const Silhouette& carved, const Silhouette& plain) {
    for (int x = 0; x < size; ++x) {
        const int top = top_row(plain, x);
        // Gives 4, 5 or 6 rows, chosen per column, so the lower border of the turf is uneven.
        const int thickness = 4 + (hash_unit(grass_seed, x, 2) < 0.5F ? 1 : 0) +
                              (hash_unit(grass_seed, x, 3) < 0.25F ? 1 : 0);
        for (int y = 0; y < size; ++y) {
            const int k = y - top;
            // The row where k equals thickness passes this test because it holds the roots.
            if (!carved.inside(x, y) || k > thickness) continue;
            Rgba c = turf_colour(x, k, thickness);
            if (k == thickness) {
                // Roots: a few dark green drips into the earth.
                if (hash_unit(grass_seed, x, 4) >= 0.4F) continue;
                c = grass_ramp.shadow;
            }
            // Outline goes only on edge pixels that are not open above. Blade tips keep their turf
            // colour, which replaces the dark outline the frame shading put there.
            const bool side_edge = carved.depth(x, y) == 1 && !carved.open_above(x, y, 1);
            frame.set(x, y, side_edge ? grass_ramp.outline : c);
        }
    }
}

// Grass creeping down an open side, widest at the top.
void add_side_fringe(Image& frame, const Silhouette& carved, bool left) {
    for (int y = 0; y < size; ++y) {
        // Rows 0 to 5 get 2 or 3 pixels, rows 6 to 9 get 1 or 2, and lower rows 0 or 1. The offset
        // of 20 keeps these samples apart from the per-column ones taken with the same seed.
        const int width = (y < 6 ? 2 : (y < 10 ? 1 : 0)) + (hash_unit(grass_seed, left ? 1 : 2, y + 20) < 0.3F ? 1 : 0);
        if (width == 0) continue;
        int placed = 0;
        // Walks inwards from the side and counts filled pixels only, so the fringe follows a
        // rounded corner. It places width solid pixels, then one blended into the earth: width 2
        // gives three pixels in all.
        for (int i = 0; i < size && placed < width + 1; ++i) {
            const int x = left ? i : size - 1 - i;
            if (!carved.inside(x, y)) continue;
            const bool edge = carved.depth(x, y) == 1;
            frame.set(x, y, placed == width ? mix(frame.at(x, y), grass_ramp.shadow, 0.6F)
                                            : (edge ? grass_ramp.outline : grass_ramp.base));
            ++placed;
        }
    }
}

// The turf of the step above runs round an inner top corner: a small tuft in that corner.
void add_corner_tuft(Image& frame, bool left) {
    static constexpr int widths[] = {4, 3, 3, 2, 1, 1};
    for (int y = 0; y < 6; ++y) {
        for (int i = 0; i < widths[y]; ++i) {
            const int x = left ? i : size - 1 - i;
            Rgba c = i == 0 ? grass_ramp.light : grass_ramp.base;
            if (y == 0) c = grass_ramp.highlight;
            // Tested last, so the one-pixel rows at the bottom become shadow although i is 0
            // there.
            if (i == widths[y] - 1 && y > 0) c = grass_ramp.shadow;
            frame.set(x, y, c);
        }
    }
    // Has to follow the loop, which has just painted this corner pixel as highlight.
    frame.set(left ? 0 : size - 1, 0, grass_ramp.outline);
}

Image grass_frame(const Image& dirt, int frame_index) {
    const TileSides sides = grass_frame_sides(frame_index);
    const Silhouette carved(sides, dirt_edges, [&sides](int x, int y) { return carve_blades(sides, x, y); });
    // The turf measures its depth from this uncarved shape. A gap two rows deep therefore shows
    // the colours of row 2 at its bottom, and the turf's lower border does not sink with it.
    const Silhouette plain(sides, dirt_edges);
    Image frame = shade_block_frame(carved, dirt, dirt_ramp);
    if (sides.left) add_side_fringe(frame, carved, true);
    if (sides.right) add_side_fringe(frame, carved, false);
    // Comes after the fringes so the turf covers their upper rows, where both would paint.
    if (sides.top) add_turf(frame, carved, plain);
    if (sides.notch_top_left) add_corner_tuft(frame, true);
    if (sides.notch_top_right) add_corner_tuft(frame, false);
    return frame;
}

}  // namespace

Image dirt_strip() { return plain_strip(dirt_texture(11), dirt_ramp, dirt_edges); }

Image grass_strip() {
    // Uses the seed of dirt_strip, so the earth below the turf matches plain dirt pixel for pixel.
    const Image dirt = dirt_texture(11);
    return strip_of(grass_frame_count, [&dirt](int frame) { return grass_frame(dirt, frame); });
}

Image wood_strip() { return plain_strip(wood_texture(12), wood_ramp, wood_edges); }

Image stone_strip() { return plain_strip(stone_texture(13), stone_ramp, stone_edges); }

}  // namespace duskmire::art
