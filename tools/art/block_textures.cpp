#include "art/block_textures.h"

#include <array>
#include <cmath>

#include "art/hash_noise.h"
#include "art/palettes.h"

namespace duskmire::art {

namespace {

int wrap16(int v) { return ((v % texture_size) + texture_size) % texture_size; }

// Fine earth: three tones of grain, half smooth noise and half per-pixel scatter, with a few
// dark and bright specks. The grain is small and even on purpose: a block's surface repeats on
// every tile, and any larger feature would show up as a wallpaper pattern.
Image earth(const Ramp& ramp, uint32_t seed, float speck_dark, float speck_light) {
    Image image(texture_size, texture_size);
    for (int y = 0; y < texture_size; ++y) {
        for (int x = 0; x < texture_size; ++x) {
            const float n = value_noise(seed, x / 2.0F, y / 2.0F, 8) * 0.5F + hash_unit(seed + 2, x, y) * 0.5F;
            Rgba c = n < 0.36F ? ramp.shadow : (n < 0.64F ? ramp.base : ramp.light);
            const float speck = hash_unit(seed + 1, x, y);
            if (speck < speck_dark) c = mix(ramp.shadow, ramp.outline, 0.5F);
            else if (speck > 1.0F - speck_light) c = ramp.highlight;
            image.set(x, y, c);
        }
    }
    return image;
}

}  // namespace

Rgba texel(const Image& texture, int x, int y) {
    return texture.at(((x % texture.width()) + texture.width()) % texture.width(),
                      ((y % texture.height()) + texture.height()) % texture.height());
}

Image dirt_texture(uint32_t seed) { return earth(dirt_ramp, seed, 0.05F, 0.03F); }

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
    // Cobbles: the cells of a wrapping Voronoi pattern, split by dark cracks, each lit on its
    // upper left and shaded on its lower right, each a slightly different grey.
    constexpr int cobbles = 6;
    std::array<float, cobbles> cx{};
    std::array<float, cobbles> cy{};
    for (int i = 0; i < cobbles; ++i) {
        // One cobble per cell of a jittered 3 x 2 grid keeps their sizes even.
        cx[i] = (static_cast<float>(i % 3) + 0.2F + 0.6F * hash_unit(seed, i, 0)) * texture_size / 3.0F;
        cy[i] = (static_cast<float>(i / 3) + 0.2F + 0.6F * hash_unit(seed, i, 1)) * texture_size / 2.0F;
    }
    auto owner = [&](int x, int y, float* gap) {
        float best = 1e9F;
        float second = 1e9F;
        int id = 0;
        const float px = static_cast<float>(wrap16(x)) + 0.5F;
        const float py = static_cast<float>(wrap16(y)) + 0.5F;
        for (int i = 0; i < cobbles; ++i) {
            for (int oy = -1; oy <= 1; ++oy) {
                for (int ox = -1; ox <= 1; ++ox) {
                    const float dx = px - (cx[i] + ox * texture_size);
                    const float dy = (py - (cy[i] + oy * texture_size)) * 1.25F;  // wider than tall
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d < best) {
                        second = best;
                        best = d;
                        id = i;
                    } else if (d < second) {
                        second = d;
                    }
                }
            }
        }
        if (gap) *gap = second - best;
        return id;
    };
    Image image(texture_size, texture_size);
    for (int y = 0; y < texture_size; ++y) {
        for (int x = 0; x < texture_size; ++x) {
            float gap = 0.0F;
            const int id = owner(x, y, &gap);
            Rgba c = hash_unit(seed + 3, id, 0) < 0.5F ? stone_ramp.base : mix(stone_ramp.base, stone_ramp.light, 0.4F);
            if (gap < 0.9F) {
                c = mix(stone_ramp.outline, stone_ramp.shadow, 0.5F);  // crack between cobbles
            } else if (owner(x, y - 1, nullptr) != id || owner(x - 1, y, nullptr) != id) {
                c = owner(x - 1, y - 1, nullptr) != id && owner(x, y - 1, nullptr) != id ? stone_ramp.highlight : stone_ramp.light;
            } else if (owner(x, y + 1, nullptr) != id || owner(x + 1, y, nullptr) != id) {
                c = stone_ramp.shadow;
            } else if (hash_unit(seed + 9, x, y) < 0.1F) {
                c = mix(c, stone_ramp.shadow, 0.6F);  // pits in the rock
            }
            image.set(x, y, c);
        }
    }
    return image;
}

Image dirt_wall_texture(uint32_t seed) { return earth(dirt_wall_ramp, seed, 0.03F, 0.0F); }

}  // namespace duskmire::art
