/*
 * Runs the water and acid rules on one liquid cell and checks where it ends up, which way it then
 * flows and how it is marked. The fixture's runners put the liquid in place themselves, so a test
 * sets up the surroundings first and then calls the runner. Positions are offsets from the
 * liquid's cell, with dy growing downward. A second case inside a test uses its own world, because
 * the first run has already changed the fixture's. Seeds are picked by their first draw to settle
 * the random choices: falling or staying for water, dissolving or not for acid.
 */
#include <gtest/gtest.h>

#include "engine/material_chunks/rules/liquid_rules.h"
#include "engine/material_chunks/sim_world.h"

namespace duskmire {
namespace {

using testing_support::find_seed;
using testing_support::RuleBench;
using testing_support::OneChunkRuleTest;
using testing_support::SimWorld;

const Material kStone = Material::plain(MaterialTag::Stone);
const Material kFire = Material::fire({50, 40});
constexpr FlowDirection kRight = FlowDirection::Right;
constexpr FlowDirection kLeft = FlowDirection::Left;
Material water(FlowDirection d) { return Material::water({d}); }
Material acid(FlowDirection d) { return Material::acid({d}); }

// Seeds by the first draw: a free-falling liquid stays put (top three bits clear) or falls;
// acid dissolves (low byte 0 or 1) or does not.
uint64_t stay_seed() {
    // Three bits have eight values and one of them is zero, hence the one time in eight. Water is
    // tested on a 64-bit draw, acid on a 32-bit one.
    return find_seed([](ChaCha12Rng& rng) { return (rng.next_u64() >> 61) == 0; });
}
uint64_t fall_seed() {
    return find_seed([](ChaCha12Rng& rng) { return (rng.next_u64() >> 61) != 0; });
}
uint64_t dissolve_seed() {
    // Two of the 256 low byte values dissolve, which is one draw in 128, so a seed left to chance
    // would rarely show it.
    return find_seed([](ChaCha12Rng& rng) { return (rng.next_u32() & 0xFF) <= 1; });
}
uint64_t keep_seed() {
    return find_seed([](ChaCha12Rng& rng) { return (rng.next_u32() & 0xFF) > 1; });
}

class LiquidRuleTest : public OneChunkRuleTest {
protected:
    // The tests that leave out the seed fill the cell below the water, so the draw for a free fall
    // is not what decides them. The direction goes both into the cell and to the rule, and the two
    // must agree.
    void run_water(FlowDirection d, uint64_t seed = 1, uint32_t tick = 1) {
        sim.put(kX, kY, water(d));
        RuleBench bench(sim, {0, 0}, 0, 0, seed);
        rules::update_water(bench.access(), kX, kY, d, tick);
    }
    void run_acid(FlowDirection d, uint64_t seed, uint32_t tick) {
        sim.put(kX, kY, acid(d));
        RuleBench bench(sim, {0, 0}, 0, 0, seed);
        rules::update_acid(bench.access(), kX, kY, d, tick);
    }
};

TEST_F(LiquidRuleTest, FreeFallingWaterFallsOrStaysOneTimeInEight) {
    run_water(kRight, fall_seed());
    EXPECT_TRUE(cell_is_empty(at(0, 0)));
    EXPECT_EQ(at(0, 1), make_cell(water(kRight), UpdateState::AlreadyUpdated));

    SimWorld other;
    other.add_chunk(0, 0);
    other.put(kX, kY, water(kRight));
    {
        RuleBench bench(other, {0, 0}, 0, 0, stay_seed());
        rules::update_water(bench.access(), kX, kY, kRight, 1);
    }
    // Staying still marks the water, which is how this differs from a rule that never ran.
    EXPECT_EQ(other.cell(kX, kY), make_cell(water(kRight), UpdateState::AlreadyUpdated));
    EXPECT_TRUE(cell_is_empty(other.cell(kX, kY + 1)));
}

struct SpreadCase {
    const char* name;
    bool far_below_filled;  // the cell under the far cell holds water
    int64_t expected_dx, expected_dy;
};

class WaterSpreadTest : public LiquidRuleTest, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(WaterSpreadTest, OnALiquidSurfaceSpreadsTwoCells) {
    const SpreadCase& c = GetParam();
    // The surface flows left and the water under test flows right, so the final comparison cannot
    // be met by a surface cell that was there from the start.
    put({{0, 1}, {1, 1}}, water(kLeft));
    if (c.far_below_filled) put({{2, 1}}, water(kLeft));
    put({{0, 2}, {1, 2}, {2, 2}}, kStone);
    run_water(kRight);
    EXPECT_TRUE(cell_is_empty(at(0, 0)));
    // The near cell must be empty too: the water passes over it and ends two columns away, at (2,
    // 0) on the surface or at (2, 1) when that cell is open.
    EXPECT_TRUE(cell_is_empty(at(1, 0)));
    EXPECT_EQ(at(c.expected_dx, c.expected_dy), make_cell(water(kRight), UpdateState::AlreadyUpdated));
}

INSTANTIATE_TEST_SUITE_P(Cases, WaterSpreadTest,
                         ::testing::Values(SpreadCase{"OntoTheSurface", true, 2, 0},
                                           SpreadCase{"IntoTheGapBelow", false, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiquidRuleTest, OnAFloorMovesOneCellToItsSide) {
    // Stone under both diagonals as well leaves the side as the way out, and on a floor the water
    // goes one cell, not the two it covers on a liquid surface.
    put({{-1, 1}, {0, 1}, {1, 1}}, kStone);
    run_water(kLeft);
    EXPECT_EQ(at(-1, 0), make_cell(water(kLeft), UpdateState::AlreadyUpdated));
    EXPECT_TRUE(cell_is_empty(at(0, 0)));
}

TEST_F(LiquidRuleTest, OnAFloorPrefersTheCellDiagonallyBelow) {
    // Both (1, 0) and (1, 1) are open here, so the result shows which of them is tried first.
    put({{0, 1}}, kStone);
    run_water(kRight);
    EXPECT_EQ(at(1, 1), make_cell(water(kRight), UpdateState::AlreadyUpdated));
}

TEST_F(LiquidRuleTest, BlockedOnItsSideTurnsRoundInPlace) {
    // The left side stays open, yet the water does not move there in this update: turning round
    // uses it up.
    put({{0, 1}, {1, 0}, {1, 1}}, kStone);
    run_water(kRight);
    EXPECT_EQ(at(0, 0), make_cell(water(kLeft), UpdateState::AlreadyUpdated));
}

TEST_F(LiquidRuleTest, BoxedInOnBothSidesIsOnlyMarked) {
    // The two stones on the left are the difference from the test above. With no open side to turn
    // to, the water keeps its direction.
    put({{0, 1}, {1, 0}, {1, 1}, {-1, 0}, {-1, 1}}, kStone);
    run_water(kRight);
    EXPECT_EQ(at(0, 0), make_cell(water(kRight), UpdateState::AlreadyUpdated));
}

TEST_F(LiquidRuleTest, WaterPutsOutFireBelowAndBeside) {
    put({{0, 1}}, kFire);
    run_water(kRight, fall_seed());
    EXPECT_EQ(cell_tag(at(0, 1)), MaterialTag::Water);

    SimWorld other;
    other.add_chunk(0, 0);
    // Stone below and diagonally below rules out the other moves, so the water has to enter the
    // fire's cell beside it.
    other.put(kX, kY + 1, kStone);
    other.put(kX + 1, kY + 1, kStone);
    other.put(kX + 1, kY, kFire);
    other.put(kX, kY, water(kRight));
    {
        RuleBench bench(other, {0, 0}, 0, 0, 1);
        rules::update_water(bench.access(), kX, kY, kRight, 1);
    }
    EXPECT_EQ(other.cell(kX + 1, kY), make_cell(water(kRight), UpdateState::AlreadyUpdated));
    EXPECT_TRUE(cell_is_empty(other.cell(kX, kY)));
}

TEST_F(LiquidRuleTest, AcidDissolvesMaterialBelowAndItself) {
    put({{0, 1}}, kStone);
    run_acid(kLeft, dissolve_seed(), 1);
    EXPECT_TRUE(cell_is_empty(at(0, 0)));
    EXPECT_TRUE(cell_is_empty(at(0, 1)));
}

TEST_F(LiquidRuleTest, AcidOnAcidNeverDissolves) {
    put({{0, 1}}, acid(kLeft));
    put({{0, 2}}, kStone);
    // The seed would dissolve stone, as the test above shows, so it is the acid below that
    // prevents it here.
    run_acid(kLeft, dissolve_seed(), 1);
    // No sideways look on tick 1: the acid rests and stays not yet updated.
    EXPECT_EQ(at(0, 0), make_cell(acid(kLeft), UpdateState::NotUpdatedYet));
    EXPECT_EQ(cell_tag(at(0, 1)), MaterialTag::Acid);
}

TEST_F(LiquidRuleTest, AcidLooksSidewaysOnlyEveryThirdTick) {
    put({{-1, 1}, {0, 1}, {1, 1}}, kStone);
    // The floor and seed are the same in both halves and only the tick differs: 4 is not a
    // multiple of three, so the acid rests unmarked, while on 6 it moves one cell to the left.
    run_acid(kLeft, keep_seed(), 4);
    EXPECT_EQ(at(0, 0), make_cell(acid(kLeft), UpdateState::NotUpdatedYet));

    SimWorld other;
    other.add_chunk(0, 0);
    for (int64_t dx = -1; dx <= 1; ++dx) other.put(kX + dx, kY + 1, kStone);
    other.put(kX, kY, acid(kLeft));
    {
        RuleBench bench(other, {0, 0}, 0, 0, keep_seed());
        rules::update_acid(bench.access(), kX, kY, kLeft, 6);
    }
    EXPECT_EQ(other.cell(kX - 1, kY), make_cell(acid(kLeft), UpdateState::AlreadyUpdated));
}

TEST_F(LiquidRuleTest, AcidRemovesADirtBlockLeavingDirt) {
    // Dirt block at tile (12, 13), cells 96..103 x 104..111; the acid sits in its top row.
    sim.set_block(TileKind::Dirt, 12, 13);
    sim.put(100, 104, acid(kLeft));
    {
        RuleBench bench(sim, {0, 0}, 0, 0, dissolve_seed());
        rules::update_acid(bench.access(), 100, 104, kLeft, 1);
    }
    EXPECT_EQ(sim.tile(12, 13).kind(), TileKind::Empty);
    // The loop covers the acid's own cell (100, 104) as well, so the acid is gone and dirt stands
    // in its place.
    for (int64_t y = 104; y < 112; ++y) {
        for (int64_t x = 96; x < 104; ++x) {
            const Cell cell = sim.cell(x, y);
            ASSERT_TRUE(cell_has_material(cell)) << x << ", " << y;
            // The range check relies on the tags from Dirt1 to Dirt3 following one another.
            EXPECT_TRUE(cell_tag(cell) >= MaterialTag::Dirt1 && cell_tag(cell) <= MaterialTag::Dirt3);
            EXPECT_TRUE(cell_is_not_updated(cell));
        }
    }
}

TEST_F(LiquidRuleTest, AcidMasksAStoneBlockWhichCountsDownToItsRemoval) {
    // Stone block at tile (12, 13), cells 96..103 x 104..111; the acid sits in its top row.
    sim.set_block(TileKind::Stone, 12, 13);
    sim.put(100, 104, acid(kLeft));
    RuleBench bench(sim, {0, 0}, 0, 0, dissolve_seed());
    rules::update_acid(bench.access(), 100, 104, kLeft, 1);

    EXPECT_EQ(bench.tile(12, 13).kind(), TileKind::Stone);
    // The count is the block's 8 by 8 cells. The acid's cell becomes a mask cell with the rest, so
    // it is included in the 64.
    EXPECT_EQ(bench.tile(12, 13).masked, TileMask::amount(64));
    std::vector<std::pair<int64_t, int64_t>> cells;
    for (int64_t y = 104; y < 112; ++y) {
        for (int64_t x = 96; x < 104; ++x) {
            EXPECT_EQ(sim.cell(x, y), make_cell(Material::plain(MaterialTag::MaskKeep),
                                                UpdateState::NotUpdatedYet));
            cells.emplace_back(x, y);
        }
    }
    // Acid later dissolves the mask cells one by one; each lowers the count.
    for (size_t i = 0; i + 1 < cells.size(); ++i) {
        bench.access().take_material_at(cells[i].first, cells[i].second);
    }
    // The loop stops one short of the end: 63 of the 64 cells are taken, which leaves a count of 1
    // and the block still in place. Taking the last cell removes the tile and its mask together.
    EXPECT_EQ(bench.tile(12, 13).masked, TileMask::amount(1));
    EXPECT_EQ(bench.tile(12, 13).kind(), TileKind::Stone);
    bench.access().take_material_at(cells.back().first, cells.back().second);
    EXPECT_EQ(bench.tile(12, 13).kind(), TileKind::Empty);
    EXPECT_FALSE(bench.tile(12, 13).masked.is_masked());
}

TEST(AcidRule, OnTheWorldsBottomEdgeDisappearsWhenItDissolves) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    // Row 1023 is the chunk's last and there is no chunk under it, so the acid has nothing below
    // to dissolve and vanishes alone.
    sim.put(100, 1023, acid(kRight));
    {
        RuleBench bench(sim, {0, 0}, 0, 0, dissolve_seed());
        rules::update_acid(bench.access(), 100, 1023, kRight, 1);
    }
    EXPECT_TRUE(cell_is_empty(sim.cell(100, 1023)));
}

TEST(WaterRule, DoesNotFlowIntoAMissingChunk) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    sim.put(0, 500, Material::plain(MaterialTag::Stone));
    sim.put(0, 501, Material::plain(MaterialTag::Stone));
    sim.put(1, 500, Material::plain(MaterialTag::Stone));
    sim.put(1, 501, Material::plain(MaterialTag::Stone));
    // Column 0 is the chunk's first, so the cell to the left would lie in chunk (-1, 0), which was
    // not added. It counts as blocked, and with stone on the right the water cannot turn round
    // either.
    sim.put(0, 499, water(kLeft));
    sim.put(1, 499, Material::plain(MaterialTag::Stone));
    {
        RuleBench bench(sim, {0, 0}, 0, 0, 1);
        rules::update_water(bench.access(), 0, 499, kLeft, 1);
    }
    // Both sides blocked (the world's edge on the left): only marked.
    EXPECT_EQ(sim.cell(0, 499), make_cell(water(kLeft), UpdateState::AlreadyUpdated));
}

}  // namespace
}  // namespace duskmire
