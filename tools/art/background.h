#pragma once

#include "art/image.h"

namespace duskmire::art {

// The mountain backdrop, shown at five times its size from the window's top-left corner:
// 768 x 432 pixels cover 3840 x 2160 window pixels. A dusk sky (stars, a crescent moon, a
// setting sun, sunset clouds) over three ranges of mountains and a pine forest, fading into a
// misty valley. The interesting part sits in the upper rows, since a small window shows only
// the top-left corner.
inline constexpr int background_width = 768;
inline constexpr int background_height = 432;

Image mountain_background();

}  // namespace duskmire::art
