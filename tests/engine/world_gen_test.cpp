/*
 * Checks terrain generation by recomputing the noise scores of each place and comparing them with
 * the tiles and walls that were produced. Down to row 64, a ground score separates air from
 * ground, and ground is then split into cave, stone and soil; below that row each place is cave,
 * stone or dirt. Chunks are generated one at a time into shared maps, and shapes, wall styles and
 * grass depend on neighbouring chunks, so the order of generation matters. The property tests
 * share one generated area and must leave it unchanged.
 */
#include "engine/world_gen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/tile.h"
#include "engine/wall.h"
#include "engine/world.h"

namespace duskmire {
namespace {

// The minimum counts in the tests below belong to this seed's world; another seed gives other
// counts.
constexpr uint64_t kSeed = 1251250;

// The members are shared handles, so generation can fill the maps even through a const Maps.
struct Maps {
    Shared<TileMap> tiles = Shared<TileMap>::make(tile_chunk_key);
    Shared<WallMap> walls = Shared<WallMap>::make(tile_chunk_key);
};

// The start area in the client's order: columns x -1..3, within each y -1..3.
void generate_start_area(const WorldGen& gen, const Maps& maps) {
    for (int32_t x = -1; x <= 3; ++x) {
        // Rising y puts the chunk above in place first, which the grass check at a chunk's top row
        // relies on.
        for (int32_t y = -1; y <= 3; ++y) gen.generate_chunk(maps.tiles, maps.walls, {x, y});
    }
}

// Every tile and wall of the start area, in a fixed order, as bytes.
std::vector<uint8_t> snapshot(const Maps& maps) {
    std::vector<uint8_t> bytes;
    const auto tiles = maps.tiles.borrow();
    const auto walls = maps.walls.borrow();
    for (int32_t x = -1; x <= 3; ++x) {
        for (int32_t y = -1; y <= 3; ++y) {
            // Each of the 25 chunks has to be generated already, since the lookups are
            // dereferenced unchecked.
            const TileChunk* tile_chunk = tiles->get({x, y});
            const WallChunk* wall_chunk = walls->get({x, y});
            const auto* t = reinterpret_cast<const uint8_t*>(tile_chunk->tiles.data());
            const auto* w = reinterpret_cast<const uint8_t*>(wall_chunk->walls.data());
            bytes.insert(bytes.end(), t, t + tile_chunk->tiles.size() * sizeof(Tile));
            bytes.insert(bytes.end(), w, w + wall_chunk->walls.size() * sizeof(Wall));
        }
    }
    return bytes;
}

// The tile's chunk must be loaded, since the result of the lookup is dereferenced.
TileKind kind_at(const TileMap& tiles, int64_t x, int64_t y) {
    return get_tile(tiles, {x, y})->kind();
}

uint8_t wall_at(const WallMap& walls, int64_t x, int64_t y) {
    return get_wall(walls, {x, y})->wall_id;
}

// One generated start area shared by the property tests.
class GeneratedWorld : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the 25 chunks are generated a single time
    // for all of them.
    static void SetUpTestSuite() {
        gen_ = new WorldGen(kSeed);
        maps_ = new Maps();
        generate_start_area(*gen_, *maps_);
    }
    static void TearDownTestSuite() {
        delete maps_;
        delete gen_;
    }

    // Visits all 640 by 640 places, column by column. Both maps stay borrowed for the whole walk,
    // so a visitor must not generate chunks into them. A return inside a visitor, including the
    // one a failed ASSERT makes, ends that visit only and the walk goes on.
    template <class Visit>
    static void for_each_tile(Visit visit) {
        const auto tiles = maps_->tiles.borrow();
        const auto walls = maps_->walls.borrow();
        for (int64_t x = -128; x < 4 * 128; ++x) {
            for (int64_t y = -128; y < 4 * 128; ++y) visit(*tiles, *walls, x, y);
        }
    }

    // Static because the framework creates a new fixture object for each test.
    static WorldGen* gen_;
    static Maps* maps_;
};

WorldGen* GeneratedWorld::gen_ = nullptr;
Maps* GeneratedWorld::maps_ = nullptr;

TEST(WorldGenThresholds, FollowTheDepth) {
    struct Case {
        int64_t y;
        float depth;
        float stone;
        float cave;
    };
    // All three thresholds agree down to row 64 and rise by 0.175 per 192 rows above it: row -200
    // is 264 rows up, which gives 0.65 + 0.240625. From row 65 the stone threshold loses 0.325
    // over 1024 rows, so row 577, halfway, has 0.4875. It drops to zero at row 1090, while the
    // cave threshold stays at 0.65.
    const Case cases[] = {
        {-128, 0.825f, 0.825f, 0.825f},
        {-200, 0.890625f, 0.890625f, 0.890625f},
        {64, 0.65f, 0.65f, 0.65f},
        {65, 0.649088542f, 0.65f, 0.65f},
        {577, 0.35f, 0.4875f, 0.65f},
        {1089, 0.0f, 0.325f, 0.65f},
        {1090, 0.0f, 0.0f, 0.65f},
        {5000, 0.0f, 0.0f, 0.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // Generation is checked against depth_threshold in this range only; deeper rows use the
        // other two functions.
        if (c.y <= 64) {
            EXPECT_FLOAT_EQ(depth_threshold(c.y), c.depth);
        }
        EXPECT_FLOAT_EQ(stone_threshold(c.y), c.stone);
        EXPECT_FLOAT_EQ(deep_cave_threshold(c.y), c.cave);
    }
    // The single-precision arithmetic gives exactly these at the band's edges.
    EXPECT_EQ(depth_threshold(64), 0.65f);
    EXPECT_EQ(stone_threshold(65), 0.65f);
    EXPECT_EQ(stone_threshold(1089), 0.65f - 0.325f);
}

TEST(WorldGenGrassNeighbour, TableOfNeighbourhoods) {
    // Tile (10, 10) of chunk (0, 0); G grass, D dirt, . empty. Rows: above (left, centre,
    // right), then the row itself (left, right).
    struct Case {
        const char* above;
        const char* row;
        bool expected;
    };
    // Each true row has grass directly above, an empty corner in the row above and grass on at
    // least one side. Each false row lacks one of these: in GGG both corners are filled, and in D
    // D neither side is grass.
    const Case cases[] = {
        {".G.", "G G", true},   {"GG.", "G G", true},   {".GG", "G G", true},
        {"GGG", "G G", false},  {".D.", "G G", false},  {"...", "G G", false},
        {".G.", "D D", false},  {"DG.", "D G", true},   {".GD", "G D", true},
        {"DGD", "G G", false},  {".G.", ". .", false},
    };
    const auto kind_of = [](char c) {
        return c == 'G' ? TileKind::Grass : c == 'D' ? TileKind::Dirt : TileKind::Empty;
    };
    for (const Case& c : cases) {
        TileMap tiles(tile_chunk_key);
        tiles.insert({0, 0}, TileChunk({0, 0}));
        for (int i = 0; i < 3; ++i) {
            // Covers x 9 to 11 in the row above. Setting the kind alone is enough, as the check
            // does not depend on shapes.
            get_tile_mut(tiles, {9 + i, 9})->tile_type.kind = kind_of(c.above[i]);
        }
        get_tile_mut(tiles, {9, 10})->tile_type.kind = kind_of(c.row[0]);
        // Index 2, because the middle character stands for the tested tile itself.
        get_tile_mut(tiles, {11, 10})->tile_type.kind = kind_of(c.row[2]);
        EXPECT_EQ(grass_neighbour_test(tiles, {10, 10}), c.expected) << c.above << " / " << c.row;
    }
}

TEST(WorldGenGrassNeighbour, MissingTilesAreNeitherGrassNorEmpty) {
    TileMap tiles(tile_chunk_key);
    tiles.insert({0, 0}, TileChunk({0, 0}));
    // At the chunk's left edge the left and up-left tiles lie in a missing chunk.
    get_tile_mut(tiles, {0, 9})->tile_type.kind = TileKind::Grass;
    // The corner above right is empty, but no side is grass: the right tile is empty and the left
    // one is missing.
    EXPECT_FALSE(grass_neighbour_test(tiles, {0, 10}));
    get_tile_mut(tiles, {1, 10})->tile_type.kind = TileKind::Grass;
    EXPECT_TRUE(grass_neighbour_test(tiles, {0, 10}));
    // In the top row the tile above is missing: never grass.
    get_tile_mut(tiles, {4, 0})->tile_type.kind = TileKind::Grass;
    // Tile (4, 0) is grass on the left, yet nothing is loaded above row 0.
    EXPECT_FALSE(grass_neighbour_test(tiles, {5, 0}));
}

// Each run has its own generator and maps, so the chunks can match only if seed and order fully
// decide them.
TEST(WorldGen, SameSeedAndOrderGiveIdenticalChunks) {
    const WorldGen first_gen(kSeed);
    const WorldGen second_gen(kSeed);
    Maps first;
    Maps second;
    generate_start_area(first_gen, first);
    generate_start_area(second_gen, second);
    EXPECT_TRUE(snapshot(first) == snapshot(second));
}

TEST(WorldGen, DifferentSeedsGiveDifferentWorlds) {
    Maps first;
    Maps second;
    generate_start_area(WorldGen(kSeed), first);
    generate_start_area(WorldGen(kSeed + 1), second);
    const std::vector<uint8_t> a = snapshot(first);
    const std::vector<uint8_t> b = snapshot(second);
    size_t differing = 0;
    // Both snapshots cover the same 25 chunks in the same order, so they have equal length and
    // index i means the same place in each.
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i] ? 1 : 0;
    EXPECT_GT(differing, a.size() / 10);
}

TEST(WorldGen, TheTwoDetailNoisesAgree) {
    // Cave and stone detail share seed and settings, so each score is its ridged base plus the
    // same detail value.
    const WorldGen gen(kSeed);
    const FractalNoise cave(kSeed, {FractalSum::RidgedMulti, 3, 1.0});
    const FractalNoise stone(kSeed, {FractalSum::RidgedMulti, 3, 3.0});
    // The steps 37 and 41 share no factor with the chunk width 128, so the samples fall on varied
    // positions within chunks.
    for (int64_t x = -300; x < 300; x += 37) {
        for (int64_t y = -300; y < 600; y += 41) {
            // 0.0078125 is exactly 1/128, so one chunk width is one unit of noise space and the
            // scaling adds no rounding error.
            const float sx = static_cast<float>(x) * 0.0078125f;
            const float sy = static_cast<float>(y) * 0.0078125f;
            // Maps the noise range -1..1 to 0..1.
            const float cave_base = static_cast<float>(cave.get(sx, sy)) * 0.5f + 0.5f;
            const float stone_base = static_cast<float>(stone.get(sx, sy)) * 0.5f + 0.5f;
            // Subtracting the base leaves the detail part of each score. The tolerance absorbs the
            // rounding of the single-precision sums.
            EXPECT_NEAR(gen.cave_score(x, y) - cave_base, gen.stone_score(x, y) - stone_base, 1e-6);
        }
    }
}

TEST_F(GeneratedWorld, AirOfTheBandStaysEmptyWithoutWall) {
    size_t air = 0;
    for_each_tile([&](const TileMap& tiles, const WallMap& walls, int64_t x, int64_t y) {
        // A score of exactly 0.3 still counts as air, since ground needs a score above it.
        if (y > 64 || gen_->ground_score(x, y) > 0.3f) return;
        ++air;
        ASSERT_EQ(kind_at(tiles, x, y), TileKind::Empty) << x << ", " << y;
        // Comparing the whole tile also shows that style and mask were left at zero, which the
        // kind alone would not.
        ASSERT_EQ(*get_tile(tiles, {x, y}), Tile{}) << x << ", " << y;
        ASSERT_EQ(wall_at(walls, x, y), NO_WALL) << x << ", " << y;
    });
    EXPECT_GT(air, 10000u);
}

TEST_F(GeneratedWorld, GroundOfTheBandFollowsItsScores) {
    size_t caves = 0;
    size_t stone = 0;
    size_t soil = 0;
    for_each_tile([&](const TileMap& tiles, const WallMap& walls, int64_t x, int64_t y) {
        if (y > 64 || !(gen_->ground_score(x, y) > 0.3f)) return;
        const float threshold = depth_threshold(y);
        const TileKind kind = kind_at(tiles, x, y);
        const uint8_t wall = wall_at(walls, x, y);
        // The cave test comes first and wins when both scores pass. At row 64 the threshold is
        // 0.65, so a cave score of 0.7 with a stone score of 0.8 gives an empty tile with a wall,
        // not stone.
        if (gen_->cave_score(x, y) > threshold) {
            ++caves;
            ASSERT_EQ(kind, TileKind::Empty) << x << ", " << y;
            ASSERT_EQ(wall, DIRT_WALL) << x << ", " << y;
        } else if (gen_->stone_score(x, y) > threshold) {
            ++stone;
            ASSERT_EQ(kind, TileKind::Stone) << x << ", " << y;
            ASSERT_EQ(wall, DIRT_WALL) << x << ", " << y;
        } else {
            ++soil;
            // Either soil kind is accepted, because which one it is depends on the neighbours and
            // not on the scores.
            ASSERT_TRUE(kind == TileKind::Dirt || kind == TileKind::Grass) << x << ", " << y;
            // Soil gets no wall here, unlike the caves and stone around it.
            ASSERT_EQ(wall, NO_WALL) << x << ", " << y;
        }
    });
    // Minimum counts, so that no branch passes just because it was hardly reached.
    EXPECT_GT(caves, 100u);
    EXPECT_GT(stone, 100u);
    EXPECT_GT(soil, 10000u);
}

TEST_F(GeneratedWorld, FirstGroundUnderOpenAirIsGrass) {
    // Below the area's top row, every soil tile with empty space above it is grass; the dirt
    // below the first ground tile of a column stays dirt unless grass runs down a slope.
    size_t columns = 0;
    size_t flat = 0;
    for (int64_t x = -128; x < 4 * 128; ++x) {
        const auto tiles = maps_->tiles.borrow();
        // Starts one row below the area's top, since the tile above is read too.
        for (int64_t y = -127; y <= 64; ++y) {
            // Air: keep going down until the column's first ground tile.
            if (!(gen_->ground_score(x, y) > 0.3f)) continue;
            const bool stone_or_cave = gen_->cave_score(x, y) > depth_threshold(y) ||
                                       gen_->stone_score(x, y) > depth_threshold(y);
            // The column opens with a cave or with stone, so it has no soil surface to check.
            if (stone_or_cave) break;
            ++columns;
            ASSERT_EQ(kind_at(*tiles, x, y - 1), TileKind::Empty);
            ASSERT_EQ(kind_at(*tiles, x, y), TileKind::Grass) << x << ", " << y;
            const Tile* tile = get_tile(*tiles, {x, y});
            if (kind_at(*tiles, x - 1, y) == TileKind::Grass &&
                kind_at(*tiles, x + 1, y) == TileKind::Grass &&
                kind_at(*tiles, x, y + 1) == TileKind::Dirt) {
                ++flat;
                // Top is shape 1, so the style expected below is entry 1 of the grass table, which
                // is 0.
                EXPECT_EQ(tile->tile_type, TileType::grass(GrassShape::Top)) << x << ", " << y;
                EXPECT_EQ(tile->style, GRASS_STYLES[1]);
            }
            // Only the first ground tile counts; soil further down may lie under other soil.
            break;
        }
    }
    EXPECT_GT(columns, 300u);
    EXPECT_GT(flat, 100u);
}

TEST_F(GeneratedWorld, TopRowOfTheAreaFindsNoTileAboveAndIsNeverGrass) {
    for_each_tile([&](const TileMap& tiles, const WallMap&, int64_t x, int64_t y) {
        if (y != -128) return;
        // The row above lies in chunks that were not generated, and a missing tile does not count
        // as empty, so soil here stays dirt.
        ASSERT_NE(kind_at(tiles, x, y), TileKind::Grass) << x;
    });
}

TEST_F(GeneratedWorld, DeepTilesAlwaysHaveAWall) {
    size_t caves = 0;
    size_t stone = 0;
    size_t dirt = 0;
    for_each_tile([&](const TileMap& tiles, const WallMap& walls, int64_t x, int64_t y) {
        if (y <= 64) return;
        ASSERT_EQ(wall_at(walls, x, y), DIRT_WALL) << x << ", " << y;
        const TileKind kind = kind_at(tiles, x, y);
        // The ground score plays no part at this depth, and cave and stone now have separate
        // thresholds. Cave still comes first.
        if (gen_->cave_score(x, y) > deep_cave_threshold(y)) {
            ++caves;
            ASSERT_EQ(kind, TileKind::Empty) << x << ", " << y;
        } else if (gen_->stone_score(x, y) > stone_threshold(y)) {
            ++stone;
            ASSERT_EQ(kind, TileKind::Stone) << x << ", " << y;
        } else {
            ++dirt;
            // Plain dirt even under a cave: no grass grows below row 64, and unlike soil higher up
            // this dirt has a wall.
            ASSERT_EQ(kind, TileKind::Dirt) << x << ", " << y;
        }
    });
    EXPECT_GT(caves, 1000u);
    EXPECT_GT(stone, 1000u);
    EXPECT_GT(dirt, 1000u);
}

TEST_F(GeneratedWorld, ShapesAndWallStylesMatchTheirNeighbours) {
    // Away from the area's edges every block's shape and every wall's style is what reshaping
    // it now gives (grass corners read diagonals that may change later; skip grass).
    const auto tiles_ref = maps_->tiles.borrow();
    const auto walls_ref = maps_->walls.borrow();
    // Working copies, because reshaping writes to the maps and the generated area is shared with
    // the other tests.
    TileMap tiles(tile_chunk_key);
    WallMap walls(tile_chunk_key);
    for (const auto& [key, chunk] : *tiles_ref) tiles.insert(chunk.position, chunk);
    for (const auto& [key, chunk] : *walls_ref) walls.insert(chunk.position, chunk);
    // Leaves out the outermost ring, so each visited place has its neighbours loaded. Borders
    // between chunks are included: a wall at x = 127 was generated before chunk x = 1, and passes
    // only if its style fits the neighbour that came later.
    for (int64_t x = -127; x < 4 * 128 - 1; ++x) {
        for (int64_t y = -127; y < 4 * 128 - 1; ++y) {
            // Taken by value, since the update changes the record in place.
            const Tile before = *get_tile(tiles, {x, y});
            const Wall wall_before = *get_wall(walls, {x, y});
            update_wall_shape(walls, {x, y});
            ASSERT_EQ(*get_wall(walls, {x, y}), wall_before) << x << ", " << y;
            // Placed after the wall check, so walls behind grass are still covered.
            if (before.kind() == TileKind::Grass) continue;
            update_tile_shape(tiles, {x, y});
            ASSERT_EQ(*get_tile(tiles, {x, y}), before) << x << ", " << y;
        }
    }
}

TEST(WorldGenDeep, RowsFrom1090AreStoneUnlessCave) {
    // Chunk (0, 8) holds rows 1024..1151: the stone threshold falls to 0.325 at 1089 and to 0
    // from 1090 on.
    const WorldGen gen(kSeed);
    Maps maps;
    gen.generate_chunk(maps.tiles, maps.walls, {0, 8});
    const auto tiles = maps.tiles.borrow();
    size_t dirt_at_1089 = 0;
    for (int64_t x = 0; x < 128; ++x) {
        // A few rows on each side of the step between 1089 and 1090.
        for (int64_t y = 1085; y < 1100; ++y) {
            const TileKind kind = kind_at(*tiles, x, y);
            // At this depth the cave threshold is the constant 0.65.
            const bool cave = gen.cave_score(x, y) > 0.65f;
            const bool stone = gen.stone_score(x, y) > stone_threshold(y);
            ASSERT_EQ(kind, cave ? TileKind::Empty : stone ? TileKind::Stone : TileKind::Dirt)
                << x << ", " << y;
            if (y >= 1090 && !cave) {
                // With the threshold at zero, any positive stone score makes stone.
                ASSERT_EQ(stone, gen.stone_score(x, y) > 0.0f);
            }
            if (y == 1089 && kind == TileKind::Dirt) ++dirt_at_1089;
        }
    }
    // Dirt in row 1089 shows that the threshold is still above zero there and drops only in the
    // next row.
    EXPECT_GT(dirt_at_1089, 0u);
}

TEST(WorldGen, GeneratesIntoTheWorldsMaps) {
    World world(Shared<Hooks>::make(), kSeed);
    const WorldGen gen(kSeed);
    // This overload takes the chunk coordinates as plain numbers and fills the world's own maps.
    // The result must equal the one from the overload that takes the maps directly.
    gen.generate_chunk(world, 2, -1);
    Maps maps;
    gen.generate_chunk(maps.tiles, maps.walls, {2, -1});
    const auto tiles = world.tiles.borrow();
    const auto walls = world.walls.borrow();
    // One chunk in each map, so neither creating the world nor generating added others.
    ASSERT_EQ(tiles->size(), 1u);
    ASSERT_EQ(walls->size(), 1u);
    EXPECT_TRUE(tiles->get({2, -1})->tiles == maps.tiles.borrow()->get({2, -1})->tiles);
    EXPECT_TRUE(walls->get({2, -1})->walls == maps.walls.borrow()->get({2, -1})->walls);
    // Generation writes tiles and walls but adds no material chunks.
    EXPECT_TRUE(world.materials.chunks.empty());
}

TEST(WorldGenDeathTest, GeneratingAChunkTwiceIsFatal) {
    const WorldGen gen(kSeed);
    Maps maps;
    gen.generate_chunk(maps.tiles, maps.walls, {0, -1});
    // The braces are escaped because they would otherwise be read as a repeat count in the
    // pattern.
    EXPECT_DEATH(gen.generate_chunk(maps.tiles, maps.walls, {0, -1}),
                 "Tried to overwrite chunk ChunkPosition \\{ x: 0, y: -1 \\}");
}

TEST(WorldGenDeathTest, BorrowedMapsAreFatal) {
    const WorldGen gen(kSeed);
    Maps maps;
    {
        // Generation has to write to both maps, so a read borrow that is still held stops it. Each
        // guard has its own scope, which frees the tiles before the walls are tried; otherwise the
        // second case would fail on the tiles as well.
        const auto reading = maps.tiles.borrow();
        EXPECT_DEATH(gen.generate_chunk(maps.tiles, maps.walls, {0, 0}), "already borrowed");
    }
    {
        const auto reading = maps.walls.borrow();
        EXPECT_DEATH(gen.generate_chunk(maps.tiles, maps.walls, {0, 0}), "already borrowed");
    }
}

// Start-up time of the 25 start chunks; run on demand with --gtest_also_run_disabled_tests.
TEST(WorldGenTiming, DISABLED_StartArea) {
    // Built once outside the loop, so setting up the noise is not part of the measured time.
    const WorldGen gen(kSeed);
    constexpr int kRuns = 5;
    double total_ms = 0.0;
    for (int run = 0; run < kRuns; ++run) {
        // New maps for each run, because generating a chunk that already exists is fatal.
        Maps maps;
        const auto start = std::chrono::steady_clock::now();
        generate_start_area(gen, maps);
        // The time is taken before the maps go out of scope, so freeing them is not counted.
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              start)
                        .count();
    }
    std::printf("25 start chunks: %.1f ms (mean of %d)\n", total_ms / kRuns, kRuns);
}

}  // namespace
}  // namespace duskmire
