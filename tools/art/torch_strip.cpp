#include "art/torch_strip.h"

#include <cmath>

#include "art/canvas.h"
#include "art/hash_noise.h"
#include "art/palettes.h"

namespace duskmire::art {

namespace {

constexpr int size = 16;
constexpr Rgba stick_outline = rgb(46, 28, 22);
constexpr Rgba metal_dark = rgb(62, 60, 70);
constexpr Rgba metal = rgb(112, 110, 122);
constexpr Rgba metal_light = rgb(168, 166, 176);
constexpr Rgba flame_edge = rgb(226, 78, 34);
constexpr Rgba flame_outer = rgb(250, 146, 40);
constexpr Rgba flame_inner = rgb(255, 214, 88);
constexpr Rgba flame_core = rgb(255, 248, 212);
constexpr Rgba glow = rgb(255, 128, 32);

enum Part { none, stick, bracket, flame };

// A tongue of fire standing on `base`, `height` pixels tall, its tip pushed sideways by `lean`.
void draw_flame(Canvas& canvas, Vec2 base, float height, float lean, uint32_t seed) {
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float up = base.y - (static_cast<float>(y) + 0.5F);  // height above the base
            if (up < -1.0F || up > height) continue;
            const float t = std::max(up, 0.0F) / height;                // 0 at the base, 1 at the tip
            const float centre = base.x + lean * t * t + 0.5F * std::sin(t * 5.0F + seed);
            const float half = 2.4F * std::sqrt(1.0F - t) * (up < 0.0F ? 0.7F : 1.0F);
            const float u = std::fabs(static_cast<float>(x) + 0.5F - centre) / std::max(half, 0.01F);
            if (u > 1.0F) continue;
            const float heat = (1.0F - u) * (1.0F - 0.8F * t) + hash_unit(seed, x, y) * 0.15F;
            Rgba c = flame_edge;
            if (heat > 0.7F) c = flame_core;
            else if (heat > 0.45F) c = flame_inner;
            else if (heat > 0.22F) c = flame_outer;
            canvas.plot(x, y, c, flame);
        }
    }
    // A faint halo hugging the fire.
    const Image drawn = canvas.image();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (drawn.at(x, y).a != 0) continue;
            const bool beside_flame = canvas.part(x - 1, y) == flame || canvas.part(x + 1, y) == flame ||
                                      canvas.part(x, y - 1) == flame || canvas.part(x, y + 1) == flame;
            if (beside_flame) canvas.plot(x, y, with_alpha(glow, 96), none);
        }
    }
    // One spark rising above the tip.
    const int spark_x = static_cast<int>(base.x + lean) + (hash_unit(seed, 3, 3) < 0.5F ? -1 : 1);
    const int spark_y = static_cast<int>(base.y - height) - 2;
    if (spark_y >= 0) canvas.plot(spark_x, spark_y, flame_inner, none);
}

// The handle: wood, lit on one side, wrapped with an iron band under the flame.
void draw_stick(Canvas& canvas, Vec2 top, Vec2 bottom) {
    canvas.fill_capsule(top, bottom, 1.45F, stick, [&](int x, int y) {
        // Light falls from the flame above: the upper part and the left side are brighter.
        const float along = (static_cast<float>(y) - top.y) / std::max(bottom.y - top.y, 1.0F);
        const bool left_side = static_cast<float>(x) + 0.5F < top.x + (bottom.x - top.x) * along;
        if (along < 0.3F) return left_side ? wood_ramp.highlight : wood_ramp.light;
        return left_side ? wood_ramp.light : wood_ramp.shadow;
    });
    const Vec2 band = lerp(top, bottom, 0.12F);
    canvas.fill_capsule(band + Vec2{-1.2F, 0.0F}, band + Vec2{1.2F, 0.0F}, 1.0F, bracket, [&](int x, int) {
        return static_cast<float>(x) + 0.5F < band.x ? metal_light : metal;
    });
}

void draw_wall_bracket(Canvas& canvas, bool on_left) {
    const int x0 = on_left ? 0 : size - 2;
    canvas.fill_rect(x0, 9, x0 + 1, 14, bracket, [&](int x, int y) {
        if (y == 9 || y == 14) return metal_dark;
        return (x == x0) == on_left ? metal : metal_light;
    });
    canvas.plot(on_left ? 1 : size - 2, 11, metal_dark, bracket);  // rivet
}

Image torch_frame(int attachment) {
    Canvas canvas(size, size);
    switch (attachment) {
        case 0:  // standing on its own
            draw_stick(canvas, {8.0F, 8.5F}, {8.0F, 14.8F});
            draw_flame(canvas, {8.0F, 8.0F}, 7.0F, 1.2F, 5);
            break;
        case 1:  // held by a wall on the left, leaning out to the right
            draw_stick(canvas, {7.5F, 8.5F}, {2.0F, 13.0F});
            draw_wall_bracket(canvas, true);
            draw_flame(canvas, {7.5F, 8.0F}, 6.5F, -1.0F, 9);
            break;
        default:  // held by a wall on the right
            draw_stick(canvas, {8.5F, 8.5F}, {14.0F, 13.0F});
            draw_wall_bracket(canvas, false);
            draw_flame(canvas, {8.5F, 8.0F}, 6.5F, 1.4F, 13);
            break;
    }
    // Outline only the solid parts; the flame's glowing edge stays soft.
    Canvas outlined = canvas;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (canvas.at(x, y).a != 0) continue;
            const int p[4] = {canvas.part(x - 1, y), canvas.part(x + 1, y), canvas.part(x, y - 1), canvas.part(x, y + 1)};
            for (int n : p) {
                if (n == stick || n == bracket) {
                    outlined.plot(x, y, stick_outline, none);
                    break;
                }
            }
        }
    }
    return outlined.image();
}

}  // namespace

Image torch_strip() {
    Image strip(3 * size, size);
    for (int attachment = 0; attachment < 3; ++attachment) {
        strip.paste(torch_frame(attachment), attachment * size, 0);
    }
    return strip;
}

}  // namespace duskmire::art
