#pragma once

#include "art/rgba.h"

namespace duskmire::art {

// A five-step colour ramp from the outline colour to the brightest highlight.
struct Ramp {
    Rgba outline;
    Rgba shadow;
    Rgba base;
    Rgba light;
    Rgba highlight;
};

// Reddish earth, matching the loose dirt cells so that blocks and poured dirt look alike.
inline constexpr Ramp dirt_ramp{rgb(52, 28, 32), rgb(92, 54, 52), rgb(122, 72, 65),
                                rgb(143, 86, 78), rgb(170, 110, 92)};
inline constexpr Ramp grass_ramp{rgb(28, 70, 40), rgb(48, 112, 50), rgb(76, 150, 60),
                                 rgb(112, 184, 70), rgb(164, 216, 96)};
inline constexpr Ramp wood_ramp{rgb(58, 34, 24), rgb(108, 66, 40), rgb(146, 96, 56),
                                rgb(178, 126, 74), rgb(206, 158, 98)};
// Blue-grey rock, matching the stone cells.
inline constexpr Ramp stone_ramp{rgb(36, 42, 54), rgb(66, 78, 92), rgb(90, 104, 118),
                                 rgb(118, 134, 148), rgb(156, 172, 182)};
// The earth behind the blocks: darker and duller than dirt, so blocks stand out in front.
inline constexpr Ramp dirt_wall_ramp{rgb(34, 22, 26), rgb(54, 35, 37), rgb(68, 45, 45),
                                     rgb(82, 55, 52), rgb(98, 68, 62)};

}  // namespace duskmire::art
