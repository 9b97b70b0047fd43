// Pixel checks for the offscreen layer tests: the sRGB colours that alpha blending stores in
// the frame's sRGB target, a picture's texels, and assertions that a rectangle of the frame shows
// a picture's frame or the clear colour (within 2 per channel).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "renderer_vulkan/gpu/image_download.h"
#include "renderer_vulkan/load_texture.h"

namespace duskmire::testing_support::pixels {

// sRGB transfer functions, for the colours the blending produces.
inline float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline uint8_t linear_to_srgb_byte(float c) {
    const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(std::clamp(s, 0.0f, 1.0f) * 255.0f));
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The colour (red, green, blue, alpha bytes) drawn with alpha blending over an opaque
// destination whose linear colour is `under`, as stored in an sRGB target.
inline Rgb blend_over(uint32_t rgba, std::array<float, 3> under) {
    const float alpha = static_cast<float>(rgba >> 24) / 255.0f;
    Rgb out;
    int* channels[3] = {&out.r, &out.g, &out.b};
    for (int i = 0; i < 3; ++i) {
        const float source = srgb_to_linear(static_cast<float>((rgba >> (8 * i)) & 0xff) / 255.0f);
        *channels[i] = linear_to_srgb_byte(source * alpha + under[i] * (1.0f - alpha));
    }
    return out;
}

inline constexpr std::array<float, 3> kClearGrey{0.1f, 0.1f, 0.1f};
inline const Rgb kGrey = blend_over(0, kClearGrey);

// The linear colour of an opaque material.
inline std::array<float, 3> linear_color(uint32_t rgba) {
    return {srgb_to_linear(static_cast<float>(rgba & 0xff) / 255.0f),
            srgb_to_linear(static_cast<float>((rgba >> 8) & 0xff) / 255.0f),
            srgb_to_linear(static_cast<float>((rgba >> 16) & 0xff) / 255.0f)};
}

inline ::testing::AssertionResult near(const gpu::HostImage& image, uint32_t x, uint32_t y, Rgb expected) {
    const uint32_t texel = image.texel(x, y);
    const Rgb actual{static_cast<int>(texel & 0xff), static_cast<int>((texel >> 8) & 0xff),
                     static_cast<int>((texel >> 16) & 0xff)};
    if (std::abs(actual.r - expected.r) <= 2 && std::abs(actual.g - expected.g) <= 2 &&
        std::abs(actual.b - expected.b) <= 2) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << actual.r << ", " << actual.g << ", "
           << actual.b << "; expected " << expected.r << ", " << expected.g << ", " << expected.b;
}

// The texel of a strip picture's frame at (u, v) of its frame, as a little-endian word.
inline uint32_t frame_texel(const Picture& strip, uint32_t frames, uint32_t frame, uint32_t u, uint32_t v) {
    const uint32_t frame_width = strip.width / frames;
    const size_t i = (static_cast<size_t>(v) * strip.width + frame * frame_width + u) * 4;
    return static_cast<uint32_t>(strip.rgba[i]) | static_cast<uint32_t>(strip.rgba[i + 1]) << 8 |
           static_cast<uint32_t>(strip.rgba[i + 2]) << 16 |
           static_cast<uint32_t>(strip.rgba[i + 3]) << 24;
}

// Every pixel of the 32 by 32 square from window pixel (x0, y0) shows frame `frame` of
// `strip`, scaled to the square, drawn over the linear colour `under`; only `columns` columns
// from `first_column` are looked at.
struct FrameCheck {
    uint32_t x0 = 0, y0 = 0;
    std::array<float, 3> under = kClearGrey;
    uint32_t first_column = 0, columns = 32;
};

inline ::testing::AssertionResult shows_frame(const gpu::HostImage& image, const Picture& strip,
                                       uint32_t frames, uint32_t frame, const FrameCheck& check) {
    const uint32_t frame_width = strip.width / frames;
    for (uint32_t py = 0; py < 32; ++py) {
        for (uint32_t px = check.first_column; px < check.first_column + check.columns; ++px) {
            const uint32_t texel =
                frame_texel(strip, frames, frame, px * frame_width / 32, py * strip.height / 32);
            ::testing::AssertionResult result =
                near(image, check.x0 + px, check.y0 + py, blend_over(texel, check.under));
            if (!result) return result;
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult shows_grey(const gpu::HostImage& image, uint32_t x0, uint32_t y0,
                                      uint32_t w, uint32_t h) {
    for (uint32_t y = y0; y < y0 + h; ++y) {
        for (uint32_t x = x0; x < x0 + w; ++x) {
            ::testing::AssertionResult result = near(image, x, y, kGrey);
            if (!result) return result;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace duskmire::testing_support::pixels
