/*
 * Tests the update rules for methane, sparks, smoke and fire one call at a time. A test places
 * materials around a fixed cell, picks a seed whose first random draw leads to the wanted branch,
 * runs a single rule through a bench and then reads the cells. Where the outcome stays random, the
 * checks accept a range or a set of values. Expected cells usually include the update state, which
 * shows whether a material has had its turn in this tick.
 */
#include <gtest/gtest.h>

#include "engine/material_chunks/rules/fire_rules.h"
#include "engine/material_chunks/rules/gas_rules.h"
#include "engine/material_chunks/sim_world.h"

namespace duskmire {
namespace {

using testing_support::find_seed;
using testing_support::RuleBench;
using testing_support::OneChunkRuleTest;
using testing_support::SimWorld;

const Material kStone = Material::plain(MaterialTag::Stone);
// Used both as fuel placed by hand and as the material that a wood block is expected to turn into.
const Material kFlammableMask = Material::plain(MaterialTag::FlammableMaskKeep);

// Seeds by the top bits of the first 64-bit draw.
uint64_t seed_with_top(int bits, uint64_t value) {
    // Keeps only the top bits: with bits = 2 and value = 3, one draw in four fits. The rule gets a
    // fresh generator with the same seed, so this works only while the deciding draw is the rule's
    // first. bits has to be 1 to 64, as a shift by 64 is undefined.
    return find_seed([=](ChaCha12Rng& rng) { return (rng.next_u64() >> (64 - bits)) == value; });
}
// The complement of seed_with_top: with 2 bits and value 3, it accepts the other three quarters of
// the draws.
uint64_t seed_without_top(int bits, uint64_t value) {
    return find_seed([=](ChaCha12Rng& rng) { return (rng.next_u64() >> (64 - bits)) != value; });
}

class GasFireRuleTest : public OneChunkRuleTest {
protected:
    // The rule is passed in as a generic callable because each rule takes different arguments. The
    // bench is gone when this returns, so callers look at the cells only after it has ended.
    template <class Rule>
    void run(Material material, uint64_t seed, Rule&& rule) {
        sim.put(kX, kY, material);
        RuleBench bench(sim, {0, 0}, 0, 0, seed);
        rule(bench.access());
    }
    void run_methane(int8_t d, uint64_t seed, uint32_t tick) {
        run(Material::methane({d}), seed,
            [&](auto& access) { rules::update_methane(access, kX, kY, d, tick); });
    }
    // Life and mark are passed twice, in the stored cell and as arguments to the rule, and the two
    // have to agree. The default seed is not chosen for its draw, so tests that use it should not
    // expect one exact random result.
    void run_fire(uint8_t life, uint8_t spread_at, uint64_t seed = 1) {
        run(Material::fire({life, spread_at}), seed,
            [&](auto& access) { rules::update_fire(access, kX, kY, life, spread_at); });
    }
};

constexpr uint32_t kPlainTick = 1;  // (1 + 100) is no multiple of 48

TEST_F(GasFireRuleTest, MethaneRewritesItselfThreeTimesInFour) {
    run_methane(0, seed_without_top(2, 3), kPlainTick);
    EXPECT_EQ(at(0, 0), make_cell(Material::methane({0}), UpdateState::AlreadyUpdated));
    // The cell above is free, so the methane stays because of the draw and not because something
    // blocks it.
    EXPECT_TRUE(cell_is_empty(at(0, -1)));
}

struct MethaneMoveCase {
    const char* name;
    // Offsets from the methane's cell, with negative y pointing up.
    std::vector<std::pair<int64_t, int64_t>> stones;
    uint32_t tick;
    int64_t dx, dy;    // where the methane ends up
    // 0 is left and 1 is right. A blocked methane may change only this value and stay where it is.
    int8_t direction;  // with which direction
};

class MethaneMoveTest : public GasFireRuleTest,
                        public ::testing::WithParamInterface<MethaneMoveCase> {};

TEST_P(MethaneMoveTest, MovesOnTheFourthUpdate) {
    const MethaneMoveCase& c = GetParam();
    for (const auto& [dx, dy] : c.stones) sim.put(kX + dx, kY + dy, kStone);
    run_methane(0, seed_with_top(2, 3), c.tick);
    EXPECT_EQ(at(c.dx, c.dy), make_cell(Material::methane({c.direction}), UpdateState::AlreadyUpdated));
    // In the cases that stay in place, the start cell is also the end cell and holds the methane,
    // so it cannot be checked for emptiness.
    if (c.dx != 0 || c.dy != 0) {
        EXPECT_TRUE(cell_is_empty(at(0, 0)));
    }
}

// The stones close one way out after another: up, then left, then right. With only the right side
// left open, the methane spends its update on turning to direction 1 and does not move yet. The
// names become parts of test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MethaneMoveTest,
    ::testing::Values(
        MethaneMoveCase{"RisesOneCell", {}, kPlainTick, 0, -1, 0},
        // (44 + 100) is a multiple of 48: first try up and to its side (left for direction 0).
        MethaneMoveCase{"DiagonalOnThe48thTick", {}, 44, -1, -1, 0},
        MethaneMoveCase{"SidewaysUnderACeiling", {{0, -1}}, kPlainTick, -1, 0, 0},
        MethaneMoveCase{"TurnsRoundWhenItsSideIsBlocked", {{0, -1}, {-1, 0}}, kPlainTick, 0, 0, 1},
        MethaneMoveCase{"BoxedInIsOnlyMarked", {{0, -1}, {-1, 0}, {1, 0}}, kPlainTick, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The test without a division against t + x modulo 48, with ticks near the ends of their
// range, where t + x passes 2^32.
TEST(GasDiagonal, LooksDiagonallyWhenTickPlusColumnIsAMultipleOf48) {
    // The last range ends at 0xFFFFFFC8, so tick itself does not wrap, but tick + x does for
    // larger x.
    for (const uint32_t first_tick : {0u, 1000u, 0xFFFFFF00u}) {
        for (uint32_t tick = first_tick; tick != first_tick + 200; ++tick) {
            for (uint64_t x = 0; x < 1024; ++x) {
                // The expected side adds in 64 bits. 2^32 leaves remainder 16 when divided by 48,
                // so a sum wrapped to 32 bits would give a different remainder.
                ASSERT_EQ(rules::gas_looks_diagonally(tick, x), (uint64_t{tick} + x) % 48 == 0)
                    << "tick " << tick << ", x " << x;
            }
        }
    }
}

TEST_F(GasFireRuleTest, SparkRisesTwoCellsPastAnOccupiedCell) {
    put({{0, -1}}, kStone);
    run(Material::fire_spark({0}, 30), seed_with_top(4, 0xF),
        [&](auto& access) { rules::update_fire_spark(access, kX, kY, 0, 30, kPlainTick); });
    // The stone one cell up does not stop the spark, because the cell two up is free. Its life
    // stays 30 on this tick.
    EXPECT_EQ(at(0, -2), make_cell(Material::fire_spark({0}, 30), UpdateState::AlreadyUpdated));
    EXPECT_TRUE(cell_is_empty(at(0, 0)));
}

struct SmokeRiseCase {
    const char* name;
    uint8_t life;
    int64_t rise;
};

class SmokeRiseTest : public GasFireRuleTest, public ::testing::WithParamInterface<SmokeRiseCase> {};

// 86 and 85 lie on the two sides of the limit, so a shift by one in the comparison makes a case
// fail.
TEST_P(SmokeRiseTest, HotSmokeRisesTwoCellsCoolerSmokeOne) {
    const SmokeRiseCase& c = GetParam();
    run(Material::smoke({0}, c.life), seed_with_top(4, 0xD),
        [&](auto& access) { rules::update_smoke(access, kX, kY, 0, c.life, kPlainTick); });
    EXPECT_EQ(at(0, -c.rise), make_cell(Material::smoke({0}, c.life), UpdateState::AlreadyUpdated));
}

INSTANTIATE_TEST_SUITE_P(Cases, SmokeRiseTest,
                         ::testing::Values(SmokeRiseCase{"Life86", 86, 2},
                                           SmokeRiseCase{"Life85", 85, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GasFireRuleTest, SparkAtTheEndOfItsLifeTurnsIntoSmoke) {
    run(Material::fire_spark({0}, 2), 5,
        [&](auto& access) { rules::update_fire_spark(access, kX, kY, 0, 2, 3); });
    const Cell cell = at(0, 0);
    ASSERT_EQ(cell_tag(cell), MaterialTag::Smoke);
    // The new smoke starts with one of three lives. The draw decides which, so the test accepts
    // each of them.
    EXPECT_TRUE(cell_byte2(cell) == 100 || cell_byte2(cell) == 60 || cell_byte2(cell) == 30);
    EXPECT_EQ(cell_state_byte(cell), 1);
}

TEST_F(GasFireRuleTest, SmokeAtTheEndOfItsLifeVanishesAndAgesOnlyEveryThirdTick) {
    // Tick 4 is no multiple of 3, so the life stays 2. The seed avoids the draw that could move
    // the smoke out of the checked cell.
    run(Material::smoke({0}, 2), seed_without_top(4, 0xF),
        [&](auto& access) { rules::update_smoke(access, kX, kY, 0, 2, 4); });
    EXPECT_EQ(at(0, 0), make_cell(Material::smoke({0}, 2), UpdateState::AlreadyUpdated));
    // Places the same smoke again. Tick 6 is a multiple of 3, and at life 2 this ageing step
    // removes it.
    run(Material::smoke({0}, 2), 1,
        [&](auto& access) { rules::update_smoke(access, kX, kY, 0, 2, 6); });
    EXPECT_EQ(at(0, 0), EMPTY_CELL);
}

TEST_F(GasFireRuleTest, FireLitFromMethaneSpreadsAtOnce) {
    put({{-1, 0}}, Material::methane({0}));
    // Life 60 is already below the mark of 100, so the fire may spread in this update, which also
    // costs it one life.
    run_fire(60, 100);
    EXPECT_EQ(at(0, 0), make_cell(Material::fire({59, 100}), UpdateState::AlreadyUpdated));
    const Cell lit = at(-1, 0);
    ASSERT_EQ(cell_tag(lit), MaterialTag::Fire);
    EXPECT_GE(cell_byte1(lit), 50);
    EXPECT_LE(cell_byte1(lit), 89);
    // The new fire's life is at most 89 and its mark is 100, so it can spread from its own first
    // update on. State 1 keeps that update for a later tick.
    EXPECT_EQ(cell_byte2(lit), 100);
    EXPECT_EQ(cell_state_byte(lit), 1);
}

struct SpreadMarkCase {
    const char* name;
    uint8_t life;
    bool spreads;
};

class FireSpreadMarkTest : public GasFireRuleTest,
                           public ::testing::WithParamInterface<SpreadMarkCase> {};

// The comparison uses the life before this update's loss: at 70 with mark 70 nothing is lit,
// although the life drops to 69.
TEST_P(FireSpreadMarkTest, WoodMaskFireSpreadsOnlyBelowItsMark) {
    const SpreadMarkCase& c = GetParam();
    put({{0, 1}}, kFlammableMask);
    run_fire(c.life, 70);
    const Cell below = at(0, 1);
    if (!c.spreads) {
        EXPECT_EQ(cell_tag(below), MaterialTag::FlammableMaskKeep);
        return;
    }
    ASSERT_EQ(cell_tag(below), MaterialTag::Fire);
    EXPECT_GE(cell_byte1(below), 100);
    EXPECT_LE(cell_byte1(below), 139);
    // A life of at least 100 against a mark of 70 means that fire lit from the mask has to burn
    // down first, unlike fire lit from methane.
    EXPECT_EQ(cell_byte2(below), 70);
}

INSTANTIATE_TEST_SUITE_P(Cases, FireSpreadMarkTest,
                         ::testing::Values(SpreadMarkCase{"AtTheMark", 70, false},
                                           SpreadMarkCase{"BelowTheMark", 69, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GasFireRuleTest, FireNextToAWoodBlockMasksItAndThenIgnitesIt) {
    // Wood block at tile (13, 12): cells 104..111 x 96..103; the fire at (103, 100) touches it.
    sim.set_block(TileKind::Wood, 13, 12);
    sim.put(103, 100, Material::fire({30, 40}));
    {
        RuleBench bench(sim, {0, 0}, 0, 0, 1);
        rules::update_fire(bench.access(), 103, 100, 30, 40);
        // One update masks the whole block: 8 * 8 = 64 cells.
        EXPECT_EQ(bench.tile(13, 12).masked, TileMask::amount(64));
    }
    for (int64_t y = 96; y < 104; ++y) {
        for (int64_t x = 104; x < 112; ++x) {
            // The fire's neighbour at (104, 100) is still unlit mask here, so masking and igniting
            // take two separate updates.
            EXPECT_EQ(sim.cell(x, y), make_cell(kFlammableMask, UpdateState::NotUpdatedYet));
        }
    }
    {
        RuleBench bench(sim, {0, 0}, 0, 0, 1);
        // Life 29 is what the first update left of 30. Both values are below the mark of 40, so
        // spreading is allowed each time.
        rules::update_fire(bench.access(), 103, 100, 29, 40);
    }
    EXPECT_EQ(cell_tag(sim.cell(104, 100)), MaterialTag::Fire);
}

struct EmitCase {
    const char* name;
    uint8_t life;
    bool ceiling;
    bool emits;
};

class FireEmitTest : public GasFireRuleTest, public ::testing::WithParamInterface<EmitCase> {};

TEST_P(FireEmitTest, EmitsOnEveryThirdLifeIntoAFreeCellAbove) {
    const EmitCase& c = GetParam();
    if (c.ceiling) put({{0, -1}}, kStone);
    run_fire(c.life, 40);
    const Cell above = at(0, -1);
    // Tested first because the cell above then holds the stone, whatever the fire would emit.
    if (c.ceiling) {
        EXPECT_EQ(cell_tag(above), MaterialTag::Stone);
    } else if (!c.emits) {
        EXPECT_TRUE(cell_is_empty(above));
    } else {
        ASSERT_TRUE(cell_has_material(above));
        EXPECT_TRUE(cell_tag(above) == MaterialTag::FireSpark || cell_tag(above) == MaterialTag::Smoke);
        EXPECT_EQ(cell_state_byte(above), 1);  // moves from the next tick on
    }
}

// 30 is a multiple of three and below the mark of 40. 31 fails the first condition, and 42,
// although a multiple of three, fails the second.
INSTANTIATE_TEST_SUITE_P(Cases, FireEmitTest,
                         ::testing::Values(EmitCase{"MultipleOfThree", 30, false, true},
                                           EmitCase{"NotAMultiple", 31, false, false},
                                           EmitCase{"UnderACeiling", 30, true, false},
                                           EmitCase{"AboveItsMark", 42, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GasFireRuleTest, FireWithLifeOneGoesOutWithoutSpreading) {
    put({{-1, 0}}, Material::methane({0}));
    run_fire(1, 100);
    EXPECT_EQ(at(0, 0), EMPTY_CELL);
    // Life 1 is below the mark of 100, so the methane would burn if spreading came first. A fire
    // on its last life goes out before it can light a neighbour.
    EXPECT_EQ(cell_tag(at(-1, 0)), MaterialTag::Methane);
}

}  // namespace
}  // namespace duskmire
