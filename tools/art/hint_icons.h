#pragma once

#include "art/image.h"

namespace duskmire::art {

// The overlay's key and mouse hints: 100 x 100 pictures, drawn on screen at half size. Every
// detail is a 2 x 2 block of pixels, so the halving by nearest sampling loses nothing.
inline constexpr int hint_size = 100;

enum class MouseButton { Left, Middle, Right };

// A dark key cap with `key` (a digit) on its face.
Image key_cap(char key);
// A dark mouse with `button` lit.
Image mouse_hint(MouseButton button);

}  // namespace duskmire::art
