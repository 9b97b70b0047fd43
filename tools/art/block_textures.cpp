#include "art/block_textures.h"

#include <cmath>

#include "art/hash_noise.h"
#include "art/palettes.h"

namespace duskmire::art {

namespace {

int wrap16(int v) { return ((v % texture_size) + texture_size) % texture_size; }

// Three tones picked from smooth noise, dithered where they meet so the blobs have no hard rims.
Rgba earth_tone(const Ramp& ramp, uint32_t seed, int x, int y) {
    const float n = fractal_noise(seed, x / 4.0F, y / 4.0F, 2, 4) + (bayer_threshold(x, y) - 0.5F) * 0.1F;
    if (n < 0.38F) return ramp.shadow;
    if (n < 0.62F) return ramp.base;
    return ramp.light;
}

// A small stone half sunk in the earth: lit from the top left, with a dark rim below it.
void add_pebble(Image& image, int px, int py, int width, int height, const Ramp& ramp) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba c = ramp.base;
            if (y == 0 && x == 0) c = ramp.highlight;
            else if (y == 0 || x == 0) c = ramp.light;
            else if (y == height - 1 || x == width - 1) c = ramp.shadow;
            image.set(wrap16(px + x), wrap16(py + y), c);
        }
    }
    for (int x = 0; x < width; ++x) {
        image.set(wrap16(px + x), wrap16(py + height), dirt_ramp.outline);
    }
}

}  // namespace

Rgba texel(const Image& texture, int x, int y) {
    return texture.at(((x % texture.width()) + texture.width()) % texture.width(),
                      ((y % texture.height()) + texture.height()) % texture.height());
}

Image dirt_texture(uint32_t seed) {
    Image image(texture_size, texture_size);
    for (int y = 0; y < texture_size; ++y) {
        for (int x = 0; x < texture_size; ++x) {
            Rgba c = earth_tone(dirt_ramp, seed, x, y);
            const float speck = hash_unit(seed + 1, x, y);
            if (speck < 0.07F) c = mix(dirt_ramp.shadow, dirt_ramp.outline, 0.45F);
            else if (speck > 0.965F) c = dirt_ramp.highlight;
            image.set(x, y, c);
        }
    }
    // One pebble in most 8 x 8 quarters, never two touching.
    for (int cy = 0; cy < 2; ++cy) {
        for (int cx = 0; cx < 2; ++cx) {
            const uint32_t h = hash_u32(seed + 2, cx, cy);
            if ((h & 0xFF) < 170) {
                const int width = 2 + static_cast<int>((h >> 8) & 1);
                const int height = 2;
                add_pebble(image, cx * 8 + 1 + static_cast<int>((h >> 12) % 4),
                           cy * 8 + 1 + static_cast<int>((h >> 16) % 4), width, height, pebble_ramp);
            }
        }
    }
    return image;
}

Image wood_texture(uint32_t seed) {
    // Four planks of four rows; the butt joints are staggered like a laid floor.
    static constexpr int joints[4] = {5, 13, 1, 9};
    Image image(texture_size, texture_size);
    for (int y = 0; y < texture_size; ++y) {
        const int plank = y / 4;
        const int row = y % 4;
        for (int x = 0; x < texture_size; ++x) {
            const int joint = joints[plank];
            Rgba c = wood_ramp.base;
            if (row == 3) {
                c = wood_ramp.outline;  // gap between planks
            } else if (x == joint) {
                c = wood_ramp.outline;
            } else if (wrap16(x - joint) == 1) {
                c = row == 0 ? wood_ramp.highlight : wood_ramp.light;  // end grain catches light
            } else if (wrap16(joint - x) == 1) {
                c = wood_ramp.shadow;
            } else if (row == 0) {
                c = hash_unit(seed + 5, x, plank) < 0.2F ? wood_ramp.highlight : wood_ramp.light;
            } else {
                // Long grain: streaks stretched along the plank, wrapping every 16 pixels.
                const float g = value_noise(seed + 11U * plank, x / 4.0F, row * 0.9F + plank * 0.4F, 4);
                c = g < 0.34F ? wood_ramp.shadow : (g > 0.7F ? wood_ramp.light : wood_ramp.base);
            }
            image.set(x, y, c);
        }
    }
    // Nails beside two of the joints, and a knot in the second plank.
    image.set(wrap16(joints[0] + 2), 1, rgb(60, 56, 62));
    image.set(wrap16(joints[2] - 2), 9, rgb(60, 56, 62));
    const int kx = 8 + static_cast<int>(hash_u32(seed, 3, 3) % 3);
    image.set(kx, 5, wood_ramp.shadow);
    image.set(kx + 1, 5, wood_ramp.outline);
    image.set(kx + 2, 5, wood_ramp.shadow);
    image.set(kx + 1, 6, wood_ramp.shadow);
    image.set(kx - 1, 6, wood_ramp.light);
    return image;
}

Image stone_texture(uint32_t seed) {
    // Two courses of cut stone, eight rows each, with the vertical joints offset between them.
    static constexpr int joints[2][2] = {{2, 11}, {6, 14}};
    const Rgba mortar = mix(stone_ramp.outline, stone_ramp.shadow, 0.4F);
    Image image(texture_size, texture_size);
    for (int y = 0; y < texture_size; ++y) {
        const int course = y / 8;
        const int row = y % 8;
        for (int x = 0; x < texture_size; ++x) {
            const int a = joints[course][0];
            const int b = joints[course][1];
            if (row == 7 || x == a || x == b) {
                image.set(x, y, mortar);
                continue;
            }
            const int block = (x > a && x < b) ? 0 : 1;
            const bool left_edge = x == a + 1 || x == wrap16(b + 1);
            const bool right_edge = x == b - 1 || x == wrap16(a - 1);
            const float tone = hash_unit(seed + 3, block, course);
            Rgba c = tone < 0.5F ? stone_ramp.base : mix(stone_ramp.base, stone_ramp.light, 0.45F);
            const float n = fractal_noise(seed + 7, x / 3.0F, y / 3.0F, 2, 0);
            if (n < 0.3F) c = mix(c, stone_ramp.shadow, 0.6F);
            const float speck = hash_unit(seed + 9, x, y);
            if (speck < 0.08F) c = stone_ramp.shadow;
            else if (speck > 0.95F) c = stone_ramp.light;
            if (row == 0 || left_edge) c = row == 0 && left_edge ? stone_ramp.highlight : stone_ramp.light;
            if (row == 6 || right_edge) c = stone_ramp.shadow;
            image.set(x, y, c);
        }
    }
    // A hairline crack across one block.
    const int cx = 4 + static_cast<int>(hash_u32(seed, 1, 1) % 3);
    image.set(cx, 10, stone_ramp.outline);
    image.set(cx + 1, 11, stone_ramp.outline);
    image.set(cx + 1, 12, stone_ramp.outline);
    image.set(cx + 2, 13, stone_ramp.shadow);
    return image;
}

Image dirt_wall_texture(uint32_t seed) {
    Image image(texture_size, texture_size);
    for (int y = 0; y < texture_size; ++y) {
        for (int x = 0; x < texture_size; ++x) {
            Rgba c = earth_tone(dirt_wall_ramp, seed, x, y);
            const float speck = hash_unit(seed + 1, x, y);
            if (speck < 0.06F) c = dirt_wall_ramp.outline;
            else if (speck > 0.97F) c = dirt_wall_ramp.highlight;
            image.set(x, y, c);
        }
    }
    // A thin root winding down through the earth, meeting itself at the texture's edges.
    const int root = static_cast<int>(hash_u32(seed, 7, 7) % texture_size);
    for (int y = 0; y < texture_size; ++y) {
        const int sway = static_cast<int>(std::lround(1.6 * std::sin(y * 3.14159265 / 8.0)));
        image.set(wrap16(root + sway), y, dirt_wall_ramp.shadow);
    }
    // Buried stones, dim in the shadow of the blocks in front.
    for (int i = 0; i < 2; ++i) {
        const uint32_t h = hash_u32(seed + 6, i, 0);
        const int px = static_cast<int>(h % texture_size);
        const int py = static_cast<int>((h >> 8) % texture_size);
        image.set(px, py, dirt_wall_ramp.highlight);
        image.set(wrap16(px + 1), py, dirt_wall_ramp.light);
        image.set(px, wrap16(py + 1), dirt_wall_ramp.light);
        image.set(wrap16(px + 1), wrap16(py + 1), dirt_wall_ramp.shadow);
    }
    return image;
}

}  // namespace duskmire::art
