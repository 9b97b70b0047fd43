/*
 * Runs the granular rule on a single sand grain and checks whether it falls, slides, trades places
 * or is merely marked. A test first places the neighbours that decide the outcome, then builds a
 * bench with a seed chosen by its first draw, so the random choice comes out the same way in every
 * run. Rows grow downward: the cell under a grain at (100, 100) is (100, 101). A grain that moved
 * or came to rest is expected as AlreadyUpdated, while NotUpdatedYet shows that the rule left it
 * unmarked.
 */
#include <gtest/gtest.h>

#include "engine/material_chunks/rules/granular_rules.h"
#include "engine/material_chunks/sim_world.h"

namespace duskmire {
namespace {

using testing_support::find_seed;
using testing_support::RuleBench;
using testing_support::SimWorld;

const Material kSand = Material::plain(MaterialTag::Sand2);
const Material kStone = Material::plain(MaterialTag::Stone);
const Material kWater = Material::water({FlowDirection::Left});
const Material kAcid = Material::acid({FlowDirection::Left});
const Material kFire = Material::fire({50, 40});

// Seeds whose first 64-bit draw makes a fall ordinary or rare.
uint64_t ordinary_seed() {
    // The limit itself counts as ordinary, so together with the strict comparison in rare_seed()
    // every possible draw falls on exactly one side.
    return find_seed([](ChaCha12Rng& rng) { return rng.next_u64() >= rules::RARE_FALL_LIMIT; });
}
uint64_t rare_seed() {
    return find_seed([](ChaCha12Rng& rng) { return rng.next_u64() < rules::RARE_FALL_LIMIT; });
}

// One chunk; the grain under test sits at (100, 100).
class GranularRuleTest : public ::testing::Test {
protected:
    static constexpr int64_t kX = 100;
    static constexpr int64_t kY = 100;
    SimWorld sim;

    void SetUp() override {
        sim.add_chunk(0, 0);
        sim.put(kX, kY, kSand);
    }
    // A new bench starts its generator from the seed, so the rule's first draw is the one the seed
    // was picked for.
    void run(uint64_t seed) {
        RuleBench bench(sim, {0, 0}, 0, 0, seed);
        rules::update_granular(bench.access(), kX, kY);
    }
    void fill(std::initializer_list<std::pair<int64_t, int64_t>> offsets, Material material) {
        for (const auto& [dx, dy] : offsets) sim.put(kX + dx, kY + dy, material);
    }
};

TEST_F(GranularRuleTest, FallsOneCellIntoOpenAir) {
    run(ordinary_seed());
    EXPECT_TRUE(cell_is_empty(sim.cell(kX, kY)));
    EXPECT_EQ(sim.cell(kX, kY + 1), make_cell(kSand, UpdateState::AlreadyUpdated));
}

TEST_F(GranularRuleTest, DropsTwoCellsOntoMaterial) {
    // With the stone at (100, 103) the grain goes from row 100 to row 102 in one update. Without
    // it, as in the test above, an ordinary draw takes the grain down one cell.
    sim.put(kX, kY + 3, kStone);
    run(ordinary_seed());
    EXPECT_TRUE(cell_is_empty(sim.cell(kX, kY)));
    EXPECT_TRUE(cell_is_empty(sim.cell(kX, kY + 1)));
    EXPECT_EQ(sim.cell(kX, kY + 2), make_cell(kSand, UpdateState::AlreadyUpdated));
}

TEST(GranularRule, DropOntoACoveredCellWritesNothing) {
    // A torch at tile (12, 12) over a dirt block at (12, 13): the grain at (100, 102) has the
    // torch's free bottom row below it, the block's covered top row two below (a torch above
    // does not open it) and a stone cell inside the block three below.
    SimWorld sim;
    sim.add_chunk(0, 0);
    sim.set_block(TileKind::Torch, 12, 12);
    sim.set_block(TileKind::Dirt, 12, 13);
    sim.put(100, 102, kSand);
    sim.put_raw(100, 105, make_cell(kStone, UpdateState::NotUpdatedYet));
    RuleBench bench(sim, {0, 0}, 0, 0, ordinary_seed());
    rules::update_granular(bench.access(), 100, 102);
    // The unchanged state shows that the grain was not even marked, and with nothing written no
    // region may become active.
    EXPECT_EQ(sim.cell(100, 102), make_cell(kSand, UpdateState::NotUpdatedYet));
    for (const UpdateRegion& record : bench.grid().records()) EXPECT_FALSE(record.active);
}

// Every cell around the grain is open, so the draw alone sends it to (101, 101) instead of
// straight down.
TEST_F(GranularRuleTest, RareFallSlidesDiagonallyRightFirst) {
    run(rare_seed());
    EXPECT_TRUE(cell_is_empty(sim.cell(kX, kY)));
    EXPECT_EQ(sim.cell(kX + 1, kY + 1), make_cell(kSand, UpdateState::AlreadyUpdated));
}

// A rare draw does not fall back to the straight fall: the grain rests although (100, 101) is
// open.
TEST_F(GranularRuleTest, RareFallWithBothDiagonalsBlockedStays) {
    fill({{1, 1}, {-1, 1}}, kStone);
    run(rare_seed());
    EXPECT_EQ(sim.cell(kX, kY), make_cell(kSand, UpdateState::AlreadyUpdated));
    EXPECT_TRUE(cell_is_empty(sim.cell(kX, kY + 1)));
}

struct SlideCase {
    const char* name;
    bool right_blocked;
    bool left_blocked;
    int64_t expected_dx;  // 0: rests
};

class GranularSlideTest : public GranularRuleTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(GranularSlideTest, OnAPileSlidesRightElseLeftElseRests) {
    const SlideCase& c = GetParam();
    // Sand straight below rules out the fall, so the ordinary seed leaves the choice to the
    // diagonals.
    fill({{0, 1}}, kSand);
    if (c.right_blocked) fill({{1, 1}}, kSand);
    if (c.left_blocked) fill({{-1, 1}}, kSand);
    run(ordinary_seed());
    // A slide ends one row lower, so dx -1 expects the grain at (99, 101), while dx 0 expects it
    // in its own cell.
    const int64_t dy = c.expected_dx == 0 ? 0 : 1;
    EXPECT_EQ(sim.cell(kX + c.expected_dx, kY + dy), make_cell(kSand, UpdateState::AlreadyUpdated));
    if (c.expected_dx != 0) {
        EXPECT_TRUE(cell_is_empty(sim.cell(kX, kY)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GranularSlideTest,
                         ::testing::Values(SlideCase{"BothOpen", false, false, 1},
                                           SlideCase{"RightBlocked", true, false, -1},
                                           SlideCase{"BothBlocked", true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GranularRuleTest, SwapsWithWaterDiagonallyBelowButNotWithAcid) {
    fill({{0, 1}, {-1, 1}}, kStone);
    fill({{1, 1}}, kWater);
    run(ordinary_seed());
    EXPECT_EQ(cell_tag(sim.cell(kX + 1, kY + 1)), MaterialTag::Sand2);
    EXPECT_EQ(cell_tag(sim.cell(kX, kY)), MaterialTag::Water);

    // The first half has already moved the cells of sim, so the acid case needs an untouched
    // world.
    SimWorld other;
    other.add_chunk(0, 0);
    other.put(kX, kY, kSand);
    other.put(kX, kY + 1, kStone);
    other.put(kX - 1, kY + 1, kStone);
    other.put(kX + 1, kY + 1, kAcid);
    {
        RuleBench bench(other, {0, 0}, 0, 0, ordinary_seed());
        rules::update_granular(bench.access(), kX, kY);
    }
    EXPECT_EQ(other.cell(kX, kY), make_cell(kSand, UpdateState::AlreadyUpdated));
    EXPECT_EQ(cell_tag(other.cell(kX + 1, kY + 1)), MaterialTag::Acid);
}

// Two moves happen in one update: the water goes from (100, 101) to (101, 99), then the grain
// drops into the cell it left.
TEST_F(GranularRuleTest, OnWaterPushesItUpRightThenFallsIntoTheGap) {
    fill({{0, 1}}, kWater);
    run(ordinary_seed());
    EXPECT_EQ(cell_tag(sim.cell(kX + 1, kY - 1)), MaterialTag::Water);
    EXPECT_EQ(cell_tag(sim.cell(kX, kY + 1)), MaterialTag::Sand2);
    EXPECT_TRUE(cell_is_empty(sim.cell(kX, kY)));
}

TEST_F(GranularRuleTest, OnWaterUnderAnotherGrainOnlyMarksItselfDirty) {
    fill({{0, 1}}, kWater);
    fill({{0, -1}}, kSand);
    RuleBench bench(sim, {0, 0}, 0, 0, ordinary_seed());
    rules::update_granular(bench.access(), kX, kY);
    EXPECT_EQ(cell_tag(sim.cell(kX + 1, kY - 1)), MaterialTag::Water);
    EXPECT_TRUE(cell_is_empty(sim.cell(kX, kY + 1)));
    // The grain stays, unmarked, and its region stays active.
    EXPECT_EQ(sim.cell(kX, kY), make_cell(kSand, UpdateState::NotUpdatedYet));
    // Cell (100, 100) lies in region (1, 1), as 100 / 64 is 1 on both axes.
    EXPECT_TRUE(bench.grid().record(1, 1).active);
}

// The seven stones and the water fill all eight neighbours, so the water has nowhere to be pushed
// and the two trade places.
TEST_F(GranularRuleTest, OnWaterBoxedInExchangesWithIt) {
    fill({{0, 1}}, kWater);
    fill({{1, -1}, {-1, -1}, {1, 1}, {-1, 1}, {1, 0}, {-1, 0}, {0, -1}}, kStone);
    run(ordinary_seed());
    EXPECT_EQ(cell_tag(sim.cell(kX, kY + 1)), MaterialTag::Sand2);
    EXPECT_EQ(cell_tag(sim.cell(kX, kY)), MaterialTag::Water);
}

TEST_F(GranularRuleTest, PutsOutFireBelowBeforeFalling) {
    fill({{0, 1}}, kFire);
    run(ordinary_seed());
    EXPECT_EQ(cell_tag(sim.cell(kX, kY + 1)), MaterialTag::Sand2);
    EXPECT_TRUE(cell_is_empty(sim.cell(kX, kY)));
}

}  // namespace
}  // namespace duskmire
