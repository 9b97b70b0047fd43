#pragma once

#include "art/image.h"

namespace duskmire::art {

// The torch picture: three 16 x 16 frames, one per attachment in style order: standing alone,
// fixed to a wall on its left, fixed to a wall on its right. Each flame is drawn mid-flicker,
// leaning and tattered differently, so a row of torches does not look stamped.
Image torch_strip();

}  // namespace duskmire::art
