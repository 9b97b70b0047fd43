#pragma once

#include <array>
#include <cstdint>

namespace duskmire::art {

// A 5 x 7 pixel font for the digits drawn on the key caps. Each glyph is seven rows from the
// top; bit 4 of a row is its leftmost pixel.
inline constexpr int glyph_width = 5;
inline constexpr int glyph_height = 7;

using Glyph = std::array<uint8_t, glyph_height>;

// The glyph of '0' to '9'; any other character gives an empty glyph.
Glyph glyph_of(char c);

inline bool glyph_pixel(const Glyph& glyph, int x, int y) { return ((glyph[y] >> (glyph_width - 1 - x)) & 1) != 0; }

}  // namespace duskmire::art
