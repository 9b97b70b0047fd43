#include "art/wall_corner.h"

#include <cmath>

#include "art/block_frame.h"
#include "art/block_textures.h"
#include "art/hash_noise.h"

namespace duskmire::art {

namespace {

constexpr int tile = 16;
constexpr int spread = 6;

// The four directions an edge can face.
enum class Facing : uint32_t { up, down, left, right };

int wrap(int v) { return ((v % tile) + tile) % tile; }

// How many pixels short of the full spread an edge facing `facing` ends at `along` (its
// position along the tile side). Smooth noise, so bites come in short runs like crumbled
// earth; none within two pixels of a tile corner, where the edge meets its neighbours'.
int bite(Facing facing, int along) {
    const int k = wrap(along);
    if (k < 2 || k >= tile - 2) return 0;
    const float n = value_noise(61U + static_cast<uint32_t>(facing), static_cast<float>(k) / 2.5F, 0.5F);
    if (n > 0.8F) return 2;
    return n > 0.62F ? 1 : 0;
}

// Distance of pixel coordinate `v` from the corner's line, into its own side (0 next to it).
int from_line(int v) { return v < 0 ? -1 - v : v; }

}  // namespace

bool WallCorner::has_wall(int x, int y) const {
    return (walls_ & wall_in(static_cast<Quadrant>((x >= 0 ? 1 : 0) + (y >= 0 ? 2 : 0)))) != 0;
}

bool WallCorner::inside(int x, int y) const {
    if (has_wall(x, y)) return true;
    const int mirrored_x = x < 0 ? 0 : -1;  // a column on the corner's other side
    const int mirrored_y = y < 0 ? 0 : -1;
    const bool wall_beside = has_wall(mirrored_x, y);
    const bool wall_above_below = has_wall(x, mirrored_y);
    // A wall beside this empty tile faces it with its left (when to the right) or right side.
    if (wall_beside &&
        from_line(x) < spread - bite(x < 0 ? Facing::left : Facing::right, y)) {
        return true;
    }
    if (wall_above_below &&
        from_line(y) < spread - bite(y < 0 ? Facing::up : Facing::down, x)) {
        return true;
    }
    // The diagonal wall's corner, rounded when both its sides toward this tile are open.
    if (!wall_beside && !wall_above_below && has_wall(mirrored_x, mirrored_y)) {
        return std::hypot(static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F) <
               static_cast<float>(spread);
    }
    return false;
}

int WallCorner::depth(int x, int y) const {
    if (!inside(x, y)) return 0;
    if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)) return 1;
    for (const auto& [dx, dy] : {std::pair{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, -1}, {1, -1},
                                {-1, 1}, {1, 1}}) {
        if (!inside(x + dx, y + dy)) return 2;
    }
    return 8;
}

Image WallCorner::picture(const Image& texture, const Ramp& ramp) const {
    Image image(size, size);
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            const int x = i - size / 2;
            const int y = j - size / 2;
            if (inside(x, y)) image.set(i, j, edge_shade(*this, x, y, texel(texture, x, y), ramp));
        }
    }
    return image;
}

}  // namespace duskmire::art
