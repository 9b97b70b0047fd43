/*
 * Prints a light cell and fills the table of light factors that is looked up by a cell's code, for
 * one light multiplier.
 */
#include "renderer_vulkan/lighting/light_cell.h"

#include "platform/fatal.h"

namespace duskmire {

std::ostream& operator<<(std::ostream& out, LightCell cell) {
    switch (cell.kind()) {
        case LightCellKind::Empty:
            return out << "Empty";
        case LightCellKind::Solid:
            return out << "Solid";
        case LightCellKind::Partial:
            break;
    }
    return out << "Partial { fullness: " << cell.fullness() << " }";
}

// At a multiplier of 4, empty cells get 0.975 and solid ones 0.9 on each channel. Codes 2 to 63
// keep zeros, as no cell can carry them.
LightFactors::LightFactors(uint64_t light_multiplier) {
    const double m = static_cast<double>(light_multiplier);
    const double empty = 1.0 + (-0.09999999999999998) / m;
    const double solid = 1.0 + (-0.4) / m;
    by_code[LightCell::kEmpty] = {empty, empty, empty};
    by_code[LightCell::kSolid] = {solid, solid, solid};
    for (uint64_t sixty_fourths = 0; sixty_fourths <= 64; ++sixty_fourths) {
        const double fullness = LightCell::partial(sixty_fourths, 64).fullness();
        // Half full, 32 of 64, gives 0.93 here and 0.95 for blue.
        const double red_green = 0.98 - fullness * 0.1;
        by_code[LightCell::kPartialBase + sixty_fourths] = {red_green, red_green,
                                                            1.0 - fullness * 0.1};
    }
}

void LightFactors::overfull() { fatal("assertion failed: fullness <= 1.0"); }

}  // namespace duskmire
