#pragma once

#include <algorithm>
#include <cstdint>

namespace duskmire::art {

// One 8-bit sRGB pixel with straight (not premultiplied) alpha, as the PNG files store it.
struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool operator==(const Rgba&) const = default;
};
static_assert(sizeof(Rgba) == 4, "images are handed to the encoder as packed RGBA bytes");

constexpr Rgba rgb(uint8_t r, uint8_t g, uint8_t b) { return Rgba{r, g, b, 255}; }

constexpr Rgba with_alpha(Rgba c, uint8_t a) { return Rgba{c.r, c.g, c.b, a}; }

constexpr Rgba transparent() { return Rgba{}; }

// Linear blend in sRGB space: t = 0 gives `a`, t = 1 gives `b` (t is clamped).
constexpr Rgba mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0F, 1.0F);
    auto channel = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - x) * t + 0.5F);
    };
    return Rgba{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// Multiplies the colour channels by `f` (below 1 darkens, above 1 brightens), alpha unchanged.
constexpr Rgba scaled(Rgba c, float f) {
    auto channel = [f](uint8_t x) {
        return static_cast<uint8_t>(std::clamp(static_cast<float>(x) * f + 0.5F, 0.0F, 255.0F));
    };
    return Rgba{channel(c.r), channel(c.g), channel(c.b), c.a};
}

}  // namespace duskmire::art
