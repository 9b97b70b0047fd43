/*
 * Checks a lightmap's scan against hand-computed cells in small worlds, then byte for byte against
 * a slow reference over random ones. A test builds a world of chunks, walls, tiles and material
 * counts, scans it into a lightmap and reads back each cell's light and class. The world's
 * multiplier must be 1 << quality, or the scan indexes the fullness grids wrongly. The reference
 * works in two steps: it first gives each cell its own light and class, then sweeps rows and
 * columns in place, so its sweeps rely on the sources being complete.
 */
#include "renderer_vulkan/lighting/lightmap_screen.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer_vulkan/lighting/lighting_layer.h"
#include "renderer_vulkan/support/light_world.h"

namespace duskmire {
namespace {

using testing_support::LightWorld;

constexpr uint8_t kQualityM2 = 1;  // the game's: 2 light cells per tile edge
constexpr LightColor kBlack{0, 0, 0};

// A lightmap whose view is `view_w` × `view_h` tiles with its cell (0, 0) in tile `origin`,
// scanned once.
LightmapScreen scanned(const LightWorld& world, uint8_t quality, uint64_t view_w, uint64_t view_h,
                       int64_t origin_x, int64_t origin_y) {
    // The origin is in tiles, not light cells, and the lightmap keeps what one scan wrote. Tests
    // that need a second scan of the same lightmap call scan_pass themselves.
    LightmapScreen lightmap(view_w, view_h, quality, origin_x, origin_y);
    lightmap.scan_pass(world.tiles, world.walls, world.fullness);
    return lightmap;
}

TEST(LightmapScreen, AddsTheMarginAndScalesByTheMultiplier) {
    for (const auto& [quality, m] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 4}}) {
        const LightmapScreen lightmap(28, 22, static_cast<uint8_t>(quality), -3, 7);
        EXPECT_EQ(lightmap.light_multiplier(), static_cast<uint64_t>(m));
        // The margin is 10 tiles on each side, so 28 + 20 = 48 tiles across and 22 + 20 = 42 down;
        // at m = 2 that is 96 × 84 cells.
        EXPECT_EQ(lightmap.width(), 48u * m);
        EXPECT_EQ(lightmap.height(), 42u * m);
        // Before any scan the arrays already have their full size and hold black, empty cells.
        EXPECT_EQ(lightmap.light(), std::vector<LightColor>(48 * 42 * m * m, kBlack));
        EXPECT_EQ(lightmap.cells(), std::vector<LightCell>(48 * 42 * m * m, LightCell::empty()));
    }
}

TEST(LightmapScreen, OpenSkyIsFullLightAndEveryStageIsTimed) {
    LightWorld world(2);
    world.add_chunks({{0, 0}});
    // The 30 × 30 tiles from (4, 4) end at (33, 33), well inside the one chunk, so no cell beyond
    // the world can darken the result.
    const LightmapScreen lightmap = scanned(world, kQualityM2, 10, 10, 4, 4);
    EXPECT_EQ(lightmap.light(), std::vector<LightColor>(lightmap.light().size(), SKY_LIGHT));
    EXPECT_EQ(lightmap.cells(), std::vector<LightCell>(lightmap.cells().size(), LightCell::empty()));
    EXPECT_EQ(lightmap.scan_timer().name(), "scan");
    EXPECT_EQ(lightmap.prop1_timer().name(), "prop1");
    EXPECT_EQ(lightmap.prop2_timer().name(), "prop2");
    // One scan adds exactly one sample to each stage's timer.
    for (const PerfTimer* timer :
         {&lightmap.scan_timer(), &lightmap.prop1_timer(), &lightmap.prop2_timer()}) {
        EXPECT_EQ(timer->sample_count(), 1u) << timer->name();
    }
}

// A cave: walls behind every tile of the chunk, nothing else; tile (20, 20) is lightmap cell
// (20·m, 20·m) for a lightmap from tile (10, 10) (cell = (tile − origin)·m + the margin's 10
// tiles counted in the origin).
class CaveLightmap : public ::testing::Test {
protected:
    CaveLightmap() : world(2) {
        world.add_chunks({{0, 0}});
        world.put_walls(0, 0, 127, 127);
    }

    // Builds a new lightmap from the world as it is at the call, so edits made between two calls
    // show up. It covers tiles 10 to 49 each way, 80 × 80 cells.
    LightmapScreen scan() const { return scanned(world, kQualityM2, 20, 20, 10, 10); }

    LightWorld world;
};

TEST_F(CaveLightmap, CaveIsDarkAndBurningMaterialLightsIt) {
    EXPECT_EQ(scan().light(), std::vector<LightColor>(scan().light().size(), kBlack));

    struct Case {
        int32_t fires;
        LightColor expected;
    };
    // One fire cell gives red 255 and green 119; more fires multiply this and each channel is cut
    // off at 255. Two give green 238, three give 357, cut to 255.
    for (const Case& c : {Case{1, {255, 119, 0}}, Case{2, {255, 238, 0}}, Case{3, {255, 255, 0}}}) {
        // World light cell 41 less the origin's 10 × 2 gives lightmap column 21. Each call has to
        // replace the earlier fire: if they added up, the second round would hold three fires and
        // green would be 255, not 238.
        world.put_fire(41, 40, c.fires);  // light cell (1, 0) of tile (20, 20)
        const LightmapScreen lightmap = scan();
        EXPECT_EQ(lightmap.light_at(21, 20), c.expected) << c.fires << " fire cells";
        EXPECT_EQ(lightmap.cell_at(21, 20), LightCell::empty());
        // The fire's neighbours are lit by it, less brightly.
        EXPECT_LT(lightmap.light_at(22, 20)[0], 255);
        EXPECT_GT(lightmap.light_at(22, 20)[0], 0);
    }
}

TEST_F(CaveLightmap, TorchShinesItsColourFromEachOfItsLightCells) {
    world.put_tile(20, 20, TileKind::Torch);
    const LightmapScreen lightmap = scan();
    for (const auto& [x, y] : {std::pair{20, 20}, std::pair{21, 20}, std::pair{20, 21},
                               std::pair{21, 21}}) {
        EXPECT_EQ(lightmap.light_at(x, y), TORCH_LIGHT) << x << ", " << y;
        EXPECT_EQ(lightmap.cell_at(x, y), LightCell::empty());
    }
    // One step out of an empty cell at m = 2 keeps 0.95 of the light, rounded down: 242.25, 208.05
    // and 135.85 become 242, 208 and 135. Checking a cell on the right and one on the left covers
    // sweeps in both directions.
    EXPECT_EQ(lightmap.light_at(22, 20), (LightColor{242, 208, 135}));
    EXPECT_EQ(lightmap.light_at(19, 21), (LightColor{242, 208, 135}));
}

TEST_F(CaveLightmap, BlocksAreSolidWithOrWithoutAMask) {
    world.put_tile(20, 20, TileKind::Stone);
    // The mask would open this tile to the sky only without a wall behind it. Here the cave's wall
    // is in place, so its cells, from column (22 − 10) × 2 = 24, are solid like those of a whole
    // block.
    world.put_tile(22, 20, TileKind::Grass, TileMask::amount(64));
    const LightmapScreen lightmap = scan();
    EXPECT_EQ(lightmap.cell_at(20, 20), LightCell::solid());
    EXPECT_EQ(lightmap.cell_at(24, 21), LightCell::solid());
    // Tile (21, 20), between the two blocks, has a wall but no block: a wall stops the sky without
    // making the cell solid.
    EXPECT_EQ(lightmap.cell_at(22, 20), LightCell::empty());
}

TEST(LightmapScreen, OpenCellWithBurningMaterialStaysWhite) {
    LightWorld world(2);
    world.add_chunks({{0, 0}});
    world.put_fire(41, 40, 1);
    // Sky already fills each channel, so the fire's 255 and 119 on top are cut off again at 255.
    EXPECT_EQ(scanned(world, kQualityM2, 20, 20, 10, 10).light_at(21, 20), SKY_LIGHT);
}

// Capacity at m = 2 is 16 material cells per light cell.
TEST(LightmapScreen, HalfFullIsOpenAndOneCellMoreIsPartialWithoutSky) {
    LightWorld world(2);
    world.add_chunks({{0, 0}});
    // Exactly half of 16 still counts as open. The three filled cells are two apart, so each has
    // an open cell on either side; they land in lightmap columns 21, 23 and 25.
    world.light_cell(41, 40).count = 8;
    world.light_cell(43, 40).count = 9;
    world.light_cell(45, 40).count = 16;
    const LightmapScreen lightmap = scanned(world, kQualityM2, 20, 20, 10, 10);
    EXPECT_EQ(lightmap.cell_at(21, 20), LightCell::empty());
    EXPECT_EQ(lightmap.light_at(21, 20), SKY_LIGHT);
    EXPECT_EQ(lightmap.cell_at(23, 20).kind(), LightCellKind::Partial);
    // Sixteenths are exact in binary, so the fullness can be compared without a tolerance.
    EXPECT_EQ(lightmap.cell_at(23, 20).fullness(), 9.0 / 16.0);
    EXPECT_EQ(lightmap.cell_at(25, 20).fullness(), 1.0);
    // No sky of its own: lit only by its open neighbours' carry, 255 × 0.95.
    EXPECT_EQ(lightmap.light_at(23, 20), (LightColor{242, 242, 242}));
}

// The open sky of a masked block is its own; a masked block in front of a wall is solid.
TEST(LightmapScreen, MaskedBlockLetsTheSkyThroughUnlessAWallIsBehindIt) {
    // At m = 1 a tile is one cell, and tile (20, 20) is cell (10, 10).
    LightWorld world(1);
    world.add_chunks({{0, 0}});
    world.put_walls(0, 0, 127, 127);
    world.put_tile(20, 20, TileKind::Stone, TileMask::amount(64));
    world.tile(22, 20).masked = TileMask::amount(3);  // a masked empty tile
    // Walls are removed after put_walls has filled the chunk; in the other order they would be put
    // back.
    get_wall_mut(world.walls, {20, 20})->wall_id = NO_WALL;
    get_wall_mut(world.walls, {22, 20})->wall_id = NO_WALL;
    world.put_tile(24, 20, TileKind::Stone, TileMask::amount(64));  // wall behind it
    const LightmapScreen lightmap = scanned(world, 0, 20, 20, 10, 10);
    EXPECT_EQ(lightmap.light_at(10, 10), SKY_LIGHT);
    EXPECT_EQ(lightmap.cell_at(10, 10), LightCell::empty());
    EXPECT_EQ(lightmap.light_at(12, 10), SKY_LIGHT);
    EXPECT_EQ(lightmap.cell_at(14, 10), LightCell::solid());
}

// Beyond the generated world every cell is black and `Empty`, in every frame: nothing of an
// earlier frame in the world stays behind when the view has moved out of it.
TEST(LightmapScreen, CellsBeyondTheWorldAreBlackAfterTheViewMovedAcrossTheEdge) {
    LightWorld world(2);
    world.add_chunks({{0, 0}});
    world.put_tile(40, 40, TileKind::Stone);
    LightmapScreen lightmap(30, 20, kQualityM2, 10, 10);
    lightmap.scan_pass(world.tiles, world.walls, world.fullness);
    // These two make sure the first scan really left sky and a solid cell behind. Without them the
    // checks below could pass on a lightmap that had been black and empty all along.
    ASSERT_EQ(lightmap.light_at(0, 0), SKY_LIGHT);
    ASSERT_EQ(lightmap.cell_at(60, 60), LightCell::solid());

    // The lightmap covers 50 × 40 tiles, so the views end at x = −11, at y = −6 and far off both
    // ways: left of the chunk, above it, and away from it diagonally. None touches a generated
    // tile.
    for (const auto& [x, y] : {std::pair{-60, 10}, std::pair{10, -45}, std::pair{-300, -300}}) {
        lightmap.set_origin(x, y);
        lightmap.scan_pass(world.tiles, world.walls, world.fullness);
        EXPECT_EQ(lightmap.light(), std::vector<LightColor>(lightmap.light().size(), kBlack))
            << x << ", " << y;
        EXPECT_EQ(lightmap.cells(),
                  std::vector<LightCell>(lightmap.cells().size(), LightCell::empty()));
    }
}

using LightmapScreenDeathTest = ::testing::Test;

TEST_F(LightmapScreenDeathTest, LightOutsideTheMapIsFatal) {
    const LightmapScreen lightmap(1, 1, 0, 0, 0);  // 21 × 21 cells
    EXPECT_EQ(lightmap.light_at(20, 20), kBlack);
    // Row 21 starts at 21 × 21 = 441, the first index past the end. GoogleTest matches the text
    // against the dying process's error output, so a change of the message's wording fails this
    // test too.
    EXPECT_DEATH(lightmap.light_at(0, 21), "index out of bounds: the len is 441 but the index is 441");
}

TEST_F(LightmapScreenDeathTest, FullnessGridOfAnotherMultiplierIsFatal) {
    LightWorld world(1);  // grids of 128 × 128 light cells, read as if they had 256 × 256
    world.add_chunks({{0, 0}});
    // With 256 cells to a row, the grid's 128 × 128 = 16384 cells run out at row 64, which is tile
    // row 32. The view starts at tile 20 and covers 120 tiles, so it gets there.
    EXPECT_DEATH(scanned(world, kQualityM2, 100, 100, 20, 20), "index out of bounds");
}

// ---------------------------------------------------------------------------------------------
// A straightforward single-threaded lightmap of the same rules, read tile by tile from the
// maps, to compare whole scans with.

struct ReferenceCell {
    LightCellKind kind = LightCellKind::Empty;
    // Stays 0 for empty and solid cells; the comparison checks it for those as well.
    double fullness = 0.0;
};

// Both arrays are stored row by row, cell (x, y) at y × width + x, and have the same length.
struct ReferenceLightmap {
    uint64_t width = 0;
    uint64_t height = 0;
    std::vector<LightColor> light;
    std::vector<ReferenceCell> cells;
};

// Rounds down where C++ division rounds towards zero, so tiles left of or above 0 get the right
// chunk: −1 and −128 give −1, and −129 gives −2. The divisor must be positive.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Gives each cell its class and the light it emits itself, before any spreading. It writes every
// cell, including those beyond the world.
void reference_sources(const LightWorld& world, uint64_t m, int64_t origin_x, int64_t origin_y,
                       ReferenceLightmap& map) {
    // A tile holds 64 material cells, shared among its m × m light cells: 64, 16 or 4 each.
    const uint64_t capacity = 64 / (m * m);
    for (uint64_t row = 0; row < map.height; ++row) {
        for (uint64_t i = 0; i < map.width; ++i) {
            const int64_t tx = origin_x + static_cast<int64_t>(i / m);
            const int64_t ty = origin_y + static_cast<int64_t>(row / m);
            const Tile* tile = get_tile(world.tiles, {tx, ty});
            const Wall* wall = get_wall(world.walls, {tx, ty});
            const ChunkPosition chunk{static_cast<int32_t>(floor_div(tx, 128)),
                                      static_cast<int32_t>(floor_div(ty, 128))};
            const FullnessGrid* grid = world.fullness.get(chunk);
            LightColor& light = map.light[row * map.width + i];
            ReferenceCell& cell = map.cells[row * map.width + i];
            // One missing map is enough to make the cell black and empty; the lines below read all
            // three.
            if (tile == nullptr || wall == nullptr || grid == nullptr) {
                light = {0, 0, 0};
                cell = {};
                continue;
            }
            // The chunk was rounded down, so this offset is never negative: tile −1 lies in chunk
            // −1 and becomes 127 × m plus the cell's place in its tile.
            const int64_t fx = (tx - chunk.x * 128) * static_cast<int64_t>(m) +
                               static_cast<int64_t>(i % m);
            const int64_t fy = (ty - chunk.y * 128) * static_cast<int64_t>(m) +
                               static_cast<int64_t>(row % m);
            const FullnessCell& f = grid->cells.at(static_cast<size_t>(fy) * grid->side +
                                                   static_cast<size_t>(fx));
            LightColor source{0, 0, 0};
            cell = {};
            // Sky needs all three: no block or a masked one, no wall, and at most half the
            // capacity in material. This is tested before the tile's kind, so a masked block can
            // be open.
            const bool open = (tile->kind() == TileKind::Empty || tile->masked.is_masked()) &&
                              wall->wall_id == 0 && f.count <= capacity / 2;
            if (open) {
                source = {255, 255, 255};
            } else if (tile->kind() == TileKind::Empty) {
                // Only tiles without a block can be partial. A block that fails the test above is
                // solid however full its cell is, and an empty tile with a wall and little
                // material stays a dark, empty cell.
                if (f.count > capacity / 2) {
                    cell = {LightCellKind::Partial,
                            static_cast<double>(f.count) / static_cast<double>(capacity)};
                }
            } else if (tile->kind() == TileKind::Torch) {
                source = {255, 219, 143};
            } else {
                cell = {LightCellKind::Solid, 0.0};
            }
            for (size_t c = 0; c < 3; ++c) {
                // Material light is cut to 255 first and the sum again, so the byte cannot wrap: a
                // torch's green 219 with one fire's 119 makes 338, stored as 255.
                light[c] = static_cast<uint8_t>(
                    std::min(255, source[c] + std::min(f.light[c], 255)));
            }
        }
    }
}

// The share of light kept on leaving a cell. Empty and solid cells lose less per step as m grows,
// since a tile then takes more steps: 0.9, 0.95 and 0.975 for empty at m = 1, 2 and 4.
std::array<double, 3> reference_factors(const ReferenceCell& cell, uint64_t m) {
    const double dm = static_cast<double>(m);
    switch (cell.kind) {
        case LightCellKind::Empty: {
            // The long constant is what 0.9 − 1.0 gives in doubles. Results are compared byte for
            // byte after rounding down, so even a last-digit change in a factor can matter.
            const double f = 1.0 + (-0.09999999999999998) / dm;
            return {f, f, f};
        }
        case LightCellKind::Solid: {
            const double f = 1.0 + (-0.4) / dm;
            return {f, f, f};
        }
        case LightCellKind::Partial:
            break;
    }
    // Partial cells ignore m and favour blue. At fullness 9/16 red and green keep 0.92375 and blue
    // 0.94375.
    return {0.98 - cell.fullness * 0.1, 0.98 - cell.fullness * 0.1, 1.0 - cell.fullness * 0.1};
}

// Carries light along one line, changing cells in place and never lowering one. The loop ends only
// on reaching `last`, so `last` must be a whole number of steps from `first`.
void reference_sweep(ReferenceLightmap& map, int64_t first, int64_t last, int64_t step,
                     uint64_t m) {
    double carried[3] = {0.0, 0.0, 0.0};
    bool stopped[3] = {false, false, false};
    for (int64_t i = first;; i += step) {
        LightColor& light = map.light[static_cast<size_t>(i)];
        for (int c = 0; c < 3; ++c) {
            const uint8_t w = static_cast<uint8_t>(std::clamp(std::floor(carried[c]), 0.0, 255.0));
            // A brighter cell restarts the carry from its own value. An equal one does not, and
            // the carry keeps its fraction: 229.5 meeting a cell of 229 goes on as 229.5.
            if (light[c] > w) {
                carried[c] = light[c];
                stopped[c] = false;
            } else if (!stopped[c]) {
                // Below 1 the carry can light nothing more, so the channel rests until a lit cell
                // restarts it. A line that begins with a black cell stops here at once.
                if (carried[c] < 1.0) {
                    stopped[c] = true;
                } else {
                    light[c] = w;
                }
            }
        }
        // The fade comes after the cell is lit, so a cell's class dims only what lies beyond it:
        // the first solid cell after open sky is still bright. With all channels stopped the class
        // is not read.
        if (!stopped[0] || !stopped[1] || !stopped[2]) {
            const std::array<double, 3> f = reference_factors(map.cells[static_cast<size_t>(i)], m);
            for (int c = 0; c < 3; ++c) {
                if (!stopped[c]) carried[c] *= f[c];
            }
        }
        // Tested before the step, so the last cell is included and a backward sweep never indexes
        // below 0.
        if (i == last) break;
    }
}

ReferenceLightmap reference_lightmap(const LightWorld& world, uint64_t view_w, uint64_t view_h,
                                     uint64_t m, int64_t origin_x, int64_t origin_y) {
    ReferenceLightmap map;
    map.width = (view_w + 20) * m;
    map.height = (view_h + 20) * m;
    map.light.resize(map.width * map.height);
    map.cells.resize(map.width * map.height);
    reference_sources(world, m, origin_x, origin_y, map);
    const int64_t w = static_cast<int64_t>(map.width);
    const int64_t h = static_cast<int64_t>(map.height);
    // Each stage sweeps every row both ways, then every column both ways, on the light left by the
    // sweep before. The second stage lets light that went round a corner by row and column turn
    // again. The order affects the resulting bytes.
    for (int stage = 0; stage < 2; ++stage) {
        for (int64_t r = 0; r < h; ++r) {
            reference_sweep(map, r * w, r * w + w - 1, 1, m);
            reference_sweep(map, r * w + w - 1, r * w, -1, m);
        }
        for (int64_t c = 0; c < w; ++c) {
            reference_sweep(map, c, c + (h - 1) * w, w, m);
            reference_sweep(map, c + (h - 1) * w, c, -w, m);
        }
    }
    return map;
}

// Chunks -1 to 2 by -1 to 1 but (1, 0) and (-1, 1): blocks of every kind, some masked, torches,
// walls, fullness counts from empty to full and burning cells, drawn at random. Caves and
// islands of every kind of cell, and edges of the generated world inside the lightmaps.
LightWorld random_world(uint64_t m, uint32_t seed) {
    LightWorld world(m);
    for (int32_t y = -1; y <= 1; ++y) {
        for (int32_t x = -1; x <= 2; ++x) {
            if (!(x == 1 && y == 0) && !(x == -1 && y == 1)) world.add_chunks({{x, y}});
        }
    }
    // All draws come from this one seeded generator, so adding, removing or reordering a draw
    // changes everything generated after it.
    std::mt19937 rng(seed);
    const auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
    };
    const uint64_t capacity = 64 / (m * m);
    for (const auto& [key, chunk] : world.tiles) {
        (void)key;
        const WorldTilePosition origin = chunk.origin;
        for (int64_t y = origin.y; y < origin.y + 128; ++y) {
            for (int64_t x = origin.x; x < origin.x + 128; ++x) {
                // Squares of 32 tiles share a character, so that dark and lit areas form.
                const bool cave = (((x >> 5) * 7 + (y >> 5) * 13) % 5 + 5) % 5 < 2;
                // Squares whose remainder is below 2 are caves: the one at (0, 0) gives 0, its
                // left neighbour 3. Adding 5 before the second remainder keeps negative squares in
                // range. A cave tile is walled without drawing a number.
                if (cave || chance(10)) world.put_wall(x, y);
                if (chance(cave ? 85 : 15)) {
                    const TileKind kind =
                        chance(1) ? TileKind::Torch
                                  : static_cast<TileKind>(
                                        std::uniform_int_distribution<int>(1, 4)(rng));
                    // Torches are never masked: with no wall behind it, a masked one could count
                    // as open sky instead of a torch.
                    world.put_tile(x, y, kind,
                                   chance(20) && kind != TileKind::Torch ? TileMask::amount(8)
                                                                         : TileMask::no());
                } else if (chance(3)) {
                    world.tile(x, y).masked = TileMask::amount(1);
                }
            }
        }
    }
    for (auto& [key, grid] : world.fullness) {
        (void)key;
        for (FullnessCell& cell : grid.cells) {
            if (chance(20)) {
                // The count may reach the capacity but not pass it, because a partial cell with a
                // fullness above 1.0 is fatal once light reaches it.
                cell.count = std::uniform_int_distribution<uint64_t>(0, capacity)(rng);
            }
            if (std::uniform_int_distribution<int>(0, 499)(rng) == 0) {
                const int32_t fires = std::uniform_int_distribution<int32_t>(1, 3)(rng);
                // Two or three fires exceed 255 in red, and three do in green, so whole scans also
                // meet the cut-off. The light is set whatever the cell's count is.
                cell.light = {255 * fires, 119 * fires, 0};
            }
        }
    }
    return world;
}

// One lightmap to compare. `quality` must fit the multiplier the world was built with.
struct WholeScanCase {
    std::string name;
    uint8_t quality;
    uint64_t view_w, view_h;
    int64_t origin_x, origin_y;
};

void expect_same_as_reference(const LightWorld& world, const WholeScanCase& c) {
    SCOPED_TRACE(c.name);
    const LightmapScreen lightmap =
        scanned(world, c.quality, c.view_w, c.view_h, c.origin_x, c.origin_y);
    const ReferenceLightmap reference = reference_lightmap(
        world, c.view_w, c.view_h, lightmap.light_multiplier(), c.origin_x, c.origin_y);
    // The loop below uses one index for both lightmaps, so a difference in size has to end the
    // comparison here.
    ASSERT_EQ(lightmap.width(), reference.width);
    ASSERT_EQ(lightmap.height(), reference.height);
    size_t lit = 0;
    size_t dark = 0;
    size_t differing = 0;
    for (size_t i = 0; i < reference.light.size(); ++i) {
        const LightCell cell = lightmap.cells()[i];
        // Fullness is compared exactly, which holds only while both sides divide count by capacity
        // in the same way.
        const bool same = lightmap.light()[i] == reference.light[i] &&
                          cell.kind() == reference.cells[i].kind &&
                          cell.fullness() == reference.cells[i].fullness;
        // The increment runs for each differing cell, but only the first five are printed; the
        // total is checked after the loop.
        if (!same && differing++ < 5) {
            const LightColor& a = lightmap.light()[i];
            const LightColor& b = reference.light[i];
            ADD_FAILURE() << "cell (" << i % reference.width << ", " << i / reference.width
                          << "): " << int{a[0]} << ", " << int{a[1]} << ", " << int{a[2]} << " "
                          << cell << "; expected " << int{b[0]} << ", " << int{b[1]} << ", "
                          << int{b[2]} << " " << static_cast<int>(reference.cells[i].kind) << " "
                          << reference.cells[i].fullness;
        }
        lit += reference.light[i] == SKY_LIGHT;
        dark += std::ranges::max(reference.light[i]) < 16;
    }
    EXPECT_EQ(differing, 0u);
    // The scene holds both sky and darkness, and much in between.
    EXPECT_GT(lit, reference.light.size() / 50);
    // These limits look at the reference alone and guard against a dull scene, where equality
    // would prove little: over 2% full sky, some cells below 16 in all channels, and more than a
    // tenth in between.
    EXPECT_GT(dark, 0u);
    EXPECT_LT(lit + dark, reference.light.size() * 9 / 10);
}

TEST(LightmapScreenWholeScan, SameBytesAsAStraightforwardLightmapAtEachMultiplier) {
    for (const uint8_t quality : {0, 1, 2}) {
        const LightWorld world = random_world(uint64_t{1} << quality, 11 + quality);
        // The second and third views both reach into chunk (1, 0), which random_world leaves out,
        // so light is also compared around a black gap. The last spans tiles −100 to 27 each way,
        // across negative coordinates.
        for (const WholeScanCase& c : {
                 WholeScanCase{"inside one chunk", quality, 28, 22, 20, 30},
                 WholeScanCase{"across four chunks", quality, 28, 22, 110, -15},
                 WholeScanCase{"at the world's edges", quality, 43, 26, 230, 100},
                 WholeScanCase{"128 tiles each way", quality, 108, 108, -100, -100},
             }) {
            expect_same_as_reference(world, c);
        }
    }
}

// A window of 4100 × 2200 pixels needs a lightmap of 152 × 92 tiles: three chunks wide, lit
// throughout like any other.
TEST(LightmapScreenWholeScan, LightmapWiderThanTwoChunksIsLitThroughout) {
    const uint64_t view_w = lighting_view_tiles(4100.0f);
    const uint64_t view_h = lighting_view_tiles(2200.0f);
    // Fixes the view size first, so that a change in lighting_view_tiles shows here and not as a
    // narrower lightmap that passes unnoticed.
    ASSERT_EQ(view_w, 132u);
    ASSERT_EQ(view_h, 72u);
    for (const uint8_t quality : {0, 2}) {
        const LightWorld world = random_world(uint64_t{1} << quality, 21 + quality);
        expect_same_as_reference(world, {"wide", quality, view_w, view_h, -110, -60});
    }

    // All sky over chunks -1 to 2: every cell lit, the far corner too.
    LightWorld sky(4);
    sky.add_chunks(-1, 2, -1, 1);
    // At m = 4 this makes 608 × 368 cells. With sky everywhere, a single cell left out of the scan
    // shows up as a difference.
    const LightmapScreen lightmap = scanned(sky, 2, view_w, view_h, -110, -60);
    EXPECT_EQ(lightmap.light(), std::vector<LightColor>(lightmap.light().size(), SKY_LIGHT));
}

}  // namespace
}  // namespace duskmire
