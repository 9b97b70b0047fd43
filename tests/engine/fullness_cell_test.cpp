/*
 * Checks the rule that keeps one light cell's count and light in step with the materials over it.
 * A change moves the count by the difference in weight and the light by the difference in burning
 * light. Results are compared with literal values or with a cell brought there by another route.
 * The rule sees just the reported pair of materials, so a caller must give the true old one first
 * and the new one second.
 */
#include "engine/fullness_cell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/material.h"

namespace duskmire {
namespace {

constexpr OptionalMaterial kNone = OptionalMaterial::none();

Material plain(MaterialTag tag) { return Material::plain(tag); }

OptionalMaterial of_tag(uint8_t tag) {
    return OptionalMaterial(Material::plain(static_cast<MaterialTag>(tag)));
}

// The name becomes the last part of the gtest test name, so it must be unique in the table and use
// just letters, digits and underscores.
struct RuleCase {
    std::string name;
    FullnessCell before;
    MaterialChange change;
    FullnessCell after;
};

class FullnessRuleTable : public testing::TestWithParam<RuleCase> {};

TEST_P(FullnessRuleTable, AppliesTheChange) {
    FullnessCell cell = GetParam().before;
    apply_material_change(cell, GetParam().change);
    EXPECT_EQ(cell, GetParam().after);
}

// kFire and kFireLow differ in their first number alone: a change between them is real but must
// leave count and light as they were.
const Material kFire = Material::fire({100, 40});
const Material kFireLow = Material::fire({12, 40});
const Material kSpark = Material::fire_spark({0}, 30);
const Material kSmoke = Material::smoke({0}, 60);
const Material kWater = Material::water({FlowDirection::Right});
const Material kMethane = Material::methane({0});

// Cells are written as count, then three light channels. FlammableMaskToFire loses a weight of one
// and gains one fire: 64 - 1 = 63, 0 + 255 and 0 + 119. FillFire starts lit and ends at 510 and
// 238, so light adds up and is not clamped at 255. The blue cases start at 7 to show that the
// channel is added to, not overwritten.
INSTANTIATE_TEST_SUITE_P(
    Rules, FullnessRuleTable,
    testing::Values(
        RuleCase{"NoneToNone", {5, {255, 119, 0}}, {kNone, kNone}, {5, {255, 119, 0}}},
        RuleCase{"FillWater", {0, {0, 0, 0}}, {kNone, kWater}, {1, {0, 0, 0}}},
        RuleCase{"WaterToSand", {1, {0, 0, 0}}, {kWater, plain(MaterialTag::Sand2)}, {1, {0, 0, 0}}},
        RuleCase{"EmptyWater", {1, {0, 0, 0}}, {kWater, kNone}, {0, {0, 0, 0}}},
        RuleCase{"FillMethane", {3, {0, 0, 0}}, {kNone, kMethane}, {3, {0, 0, 0}}},
        RuleCase{"FillSmoke", {3, {0, 0, 0}}, {kNone, kSmoke}, {3, {0, 0, 0}}},
        RuleCase{"MethaneToFire", {3, {0, 0, 0}}, {kMethane, kFire}, {3, {255, 119, 0}}},
        RuleCase{"FireToSmoke", {3, {255, 119, 0}}, {kFire, kSmoke}, {3, {0, 0, 0}}},
        RuleCase{"FireBurnsDown", {3, {255, 119, 0}}, {kFire, kFireLow}, {3, {255, 119, 0}}},
        RuleCase{"FireToSpark", {0, {255, 119, 0}}, {kFire, kSpark}, {0, {255, 119, 0}}},
        RuleCase{"FlammableMaskToFire", {64, {0, 0, 0}},
                 {plain(MaterialTag::FlammableMaskKeep), kFire}, {63, {255, 119, 0}}},
        RuleCase{"FillFire", {2, {255, 119, 0}}, {kNone, kFire}, {2, {510, 238, 0}}},
        RuleCase{"FillSpark", {0, {0, 0, 0}}, {kNone, kSpark}, {0, {255, 119, 0}}},
        RuleCase{"EmptySpark", {0, {510, 238, 0}}, {kSpark, kNone}, {0, {255, 119, 0}}},
        RuleCase{"FireToStone", {0, {255, 119, 0}}, {kFire, plain(MaterialTag::Stone)},
                 {1, {0, 0, 0}}},
        RuleCase{"MaskToWater", {64, {0, 0, 0}}, {plain(MaterialTag::MaskKeep), kWater},
                 {64, {0, 0, 0}}},
        RuleCase{"BlueStaysAsItIs", {0, {0, 0, 7}}, {kNone, kFire}, {0, {255, 119, 7}}},
        RuleCase{"BlueStaysWhenFireGoes", {0, {255, 119, 7}}, {kFire, kWater},
                 {1, {0, 0, 7}}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

TEST(FullnessWeight, MatchesEveryMaterial) {
    // Gases and burning materials weigh nothing; everything else weighs one.
    const std::array<uint64_t, 15> expected = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 0};
    for (uint8_t tag = 0; tag < MATERIAL_TAG_COUNT; ++tag) {
        EXPECT_EQ(FULLNESS_WEIGHT[tag], expected[tag]) << "tag " << int(tag);
        EXPECT_EQ(is_burning(tag), tag == 10 || tag == 11) << "tag " << int(tag);
    }
    EXPECT_EQ(FIRE_LIGHT, (std::array<int32_t, 3>{255, 119, 0}));
}

TEST(FullnessRule, FillThenEmptyEveryMaterialReturnsToZero) {
    for (uint8_t tag = 0; tag < MATERIAL_TAG_COUNT; ++tag) {
        FullnessCell cell;
        apply_material_change(cell, {kNone, of_tag(tag)});
        EXPECT_EQ(cell.count, FULLNESS_WEIGHT[tag]) << "tag " << int(tag);
        EXPECT_EQ(cell.light[0], is_burning(tag) ? 255 : 0) << "tag " << int(tag);
        apply_material_change(cell, {of_tag(tag), kNone});
        EXPECT_EQ(cell, FullnessCell{}) << "tag " << int(tag);
    }
}

// Going through another material must end where a direct fill ends. When a burning material
// replaces one of weight 1, the count runs 0, 1, 0 and the first light channel 0, 0, 255.
TEST(FullnessRule, EveryReplacementMovesByTheWeightAndLightDifference) {
    for (uint8_t from = 0; from < MATERIAL_TAG_COUNT; ++from) {
        for (uint8_t to = 0; to < MATERIAL_TAG_COUNT; ++to) {
            FullnessCell cell;
            apply_material_change(cell, {kNone, of_tag(from)});
            apply_material_change(cell, {of_tag(from), of_tag(to)});
            FullnessCell direct;
            apply_material_change(direct, {kNone, of_tag(to)});
            EXPECT_EQ(cell, direct) << int(from) << " -> " << int(to);
        }
    }
}

TEST(FullnessRule, CountWrapsWhenEmptiedBelowZero) {
    // Counts only stay right when every change is reported; an unreported fill shows as a
    // wrapped count rather than a repaired one.
    FullnessCell cell;
    // The count is unsigned, so 0 - 1 becomes UINT64_MAX and the next fill brings it back to 0.
    // Light is signed and goes to -255 instead.
    apply_material_change(cell, {plain(MaterialTag::Sand1), kNone});
    EXPECT_EQ(cell.count, UINT64_MAX);
    apply_material_change(cell, {kNone, plain(MaterialTag::Dirt1)});
    EXPECT_EQ(cell.count, 0u);
    apply_material_change(cell, {kFire, kNone});
    EXPECT_EQ(cell.light, (std::array<int32_t, 3>{-255, -119, 0}));
}

// A light cell's lookup that adds its name to `asked` each time it is asked.
auto noted_lookup(FullnessCell& cell, std::string& asked, char name) {
    // The written return type is needed: without it the lambda would return a copy, not the cell
    // that the rule has to write to.
    return [&cell, &asked, name]() -> FullnessCell& {
        asked += name;
        return cell;
    };
}

// An exchange of two cells' contents over two light cells does to each light cell what the
// rule does for its own cell's change, for every pair of contents (none included).
TEST(FullnessRule, ASwapAppliesTheChangeOfEachCell) {
    std::vector<uint8_t> tags;
    for (uint8_t tag = 0; tag < MATERIAL_TAG_COUNT; ++tag) tags.push_back(tag);
    tags.push_back(NO_MATERIAL_TAG);
    for (const uint8_t tag_a : tags) {
        for (const uint8_t tag_b : tags) {
            // Starts above zero so that taking a material away stays in range: 7 - 1 = 6 and 510 -
            // 255 = 255.
            const FullnessCell start{7, {510, 238, 0}};
            FullnessCell a = start;
            FullnessCell b = start;
            std::string asked;
            apply_tag_swap(noted_lookup(a, asked, 'a'), noted_lookup(b, asked, 'b'), tag_a, tag_b);
            FullnessCell expected_a = start;
            FullnessCell expected_b = start;
            std::string expected_asked;
            apply_tag_change(noted_lookup(expected_a, expected_asked, 'a'), tag_a, tag_b);
            apply_tag_change(noted_lookup(expected_b, expected_asked, 'b'), tag_b, tag_a);
            const std::string pair = std::to_string(tag_a) + " <-> " + std::to_string(tag_b);
            EXPECT_EQ(a, expected_a) << pair;
            EXPECT_EQ(b, expected_b) << pair;
            // The strings also pin down the lookups: the swap must ask for a before b, and skip a
            // cell whenever the single change would skip it.
            EXPECT_EQ(asked, expected_asked) << pair;
        }
    }
}

TEST(FullnessRule, NoChangeDoesNotAskForTheCell) {
    // Changes that write nothing do not look the light cell up (so not check its index).
    int lookups = 0;
    FullnessCell cell;
    const auto cell_at = [&]() -> FullnessCell& {
        ++lookups;
        return cell;
    };
    apply_material_change(cell_at, {kNone, kNone});
    apply_material_change(cell_at, {kWater, plain(MaterialTag::Sand1)});
    apply_material_change(cell_at, {kFire, kFireLow});
    apply_material_change(cell_at, {kMethane, kSmoke});
    EXPECT_EQ(lookups, 0);
    // A fill looks the cell up even if it adds no weight and no light: methane into nothing counts
    // one lookup, while methane to smoke above counted none.
    apply_material_change(cell_at, {kNone, kMethane});
    EXPECT_EQ(lookups, 1);
}

}  // namespace
}  // namespace duskmire
