#pragma once

#include <cstdint>

namespace duskmire::art {

// Seeded integer hashing for the pictures: every "random" choice of the generator is a pure
// function of a seed and a lattice position, so the same build always draws the same pixels.

uint32_t hash_u32(uint32_t seed, int32_t x, int32_t y);

// The hash mapped to [0, 1).
float hash_unit(uint32_t seed, int32_t x, int32_t y);

// Smooth value noise in [0, 1): random values on the integer lattice, blended with the
// smoothstep curve. With `period` > 0 the lattice wraps every `period` cells, which makes
// textures that tile without seams.
float value_noise(uint32_t seed, float x, float y, int period = 0);

// Sum of `octaves` value-noise layers, each at twice the frequency and half the weight of the
// previous one, normalised back to [0, 1). A period wraps the first octave (and, doubled, the
// following ones).
float fractal_noise(uint32_t seed, float x, float y, int octaves, int period = 0);

// The 4 x 4 ordered-dither threshold at (x, y), in (0, 1): comparing a fraction against it
// spreads two colours in a regular pixel pattern instead of a hard band edge.
float bayer_threshold(int x, int y);

}  // namespace duskmire::art
