/*
 * Checks how raw random words turn into choices, unit doubles, coins and materials. ScriptedRng
 * replays hand-made words, with unit_words building the pair behind a chosen unit double, so
 * results and word counts can be worked out by hand. The later ToMaterial tests run seeded
 * ChaCha12Rng pairs that must stay in step draw for draw, because one extra word would shift
 * everything drawn afterwards.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <deque>

#include "engine/material_kind.h"
#include "engine/random_draws.h"
#include "platform/chacha.h"

namespace duskmire {
namespace {

// Hands out prepared 32-bit words (a 64-bit draw is two words, low half first) and counts them.
class ScriptedRng {
public:
    explicit ScriptedRng(std::deque<uint32_t> words) : words_(std::move(words)) {}
    // An exhausted script fails the test but still returns 0 and counts nothing.
    // draw_choice_of_three accepts a zero, so its redraw loop ends instead of spinning on an empty
    // script.
    uint32_t next_u32() {
        EXPECT_FALSE(words_.empty()) << "drew more than scripted";
        if (words_.empty()) return 0;
        const uint32_t word = words_.front();
        words_.pop_front();
        ++drawn_;
        return word;
    }
    // The halves are read in separate statements because the operands of | have no fixed
    // evaluation order; with both calls in one expression they could swap.
    uint64_t next_u64() {
        const uint64_t low = next_u32();
        return low | static_cast<uint64_t>(next_u32()) << 32;
    }
    int drawn() const { return drawn_; }

private:
    std::deque<uint32_t> words_;
    int drawn_ = 0;
};

// The two words of a 64-bit draw that yields the unit double `v` (v * 2^52 must be whole).
std::deque<uint32_t> unit_words(double v) {
    // Needs v in [0, 1): at 1.0 the shift would push the set bit out of the word. For 0.75 the
    // scaled value is 0xC000000000000, the shifted one 0xC000000000000000, and the words are 0 and
    // 0xC0000000.
    const auto top52 = static_cast<uint64_t>(v * 4503599627370496.0);
    const uint64_t word = top52 << 12;
    return {static_cast<uint32_t>(word), static_cast<uint32_t>(word >> 32)};
}

TEST(RandomDraws, ChoiceOfThreeRejectsTheTopZone) {
    // 3 * 0x55555555 = 0xFFFFFFFF: low half above the zone -> drawn again.
    // 3 * 0x40000000 = 0xC0000000: low half exactly at the zone start -> drawn again.
    // 3 * 0x3FFFFFFF = 0xBFFFFFFD: accepted, high half 0. (0xEAAAAAAB and 0xFFFFFFFF fall in
    // the zone too.)
    ScriptedRng rng({0x55555555u, 0x40000000u, 0xEAAAAAABu, 0xFFFFFFFFu, 0x3FFFFFFFu});
    EXPECT_EQ(draw_choice_of_three(rng), 0u);
    EXPECT_EQ(rng.drawn(), 5);

    struct Case {
        uint32_t word;
        uint32_t choice;
    };
    // 3 * 0x55555556 = 0x100000002 has high half 1. The last word is the largest accepted one: 3 *
    // 0xEAAAAAAA = 0x2BFFFFFFE stays just under the zone, with high half 2.
    const Case cases[] = {{0, 0}, {0x55555556u, 1}, {0xAAAAAAABu, 2}, {0xEAAAAAAAu, 2}};
    for (const Case& c : cases) {
        ScriptedRng one({c.word});
        EXPECT_EQ(draw_choice_of_three(one), c.choice) << std::hex << c.word;
    }
}

TEST(RandomDraws, UnitDoubleUsesTheTop52Bits) {
    // All 64 bits set give the largest result, one step of 2^-52 below 1.0, so 1.0 itself is never
    // drawn.
    ScriptedRng rng({0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000FFFu, 0x80000000u});
    EXPECT_EQ(draw_unit_double(rng), 1.0 - std::ldexp(1.0, -52));
    EXPECT_EQ(draw_unit_double(rng), 0.5);  // the low 12 bits are dropped
}

TEST(RandomDraws, CoinIsTheTopBit) {
    // Each low word contradicts its high word, so a coin taken from the low word would come out
    // the other way round.
    ScriptedRng rng({0xFFFFFFFFu, 0x7FFFFFFFu, 0u, 0x80000000u});
    EXPECT_FALSE(draw_coin(rng));
    EXPECT_TRUE(draw_coin(rng));
}

// The length of words is also the expected draw count; an empty list means that the kind draws
// nothing.
struct KindCase {
    MaterialKind kind;
    std::deque<uint32_t> words;
    Material expected;
};

// A FireSpark draw in the top range yields Smoke, so the resulting tag can differ from the kind
// asked for.
TEST(ToMaterial, ResultsAndDrawCounts) {
    const uint32_t kTop = 0x80000000u;
    const KindCase cases[] = {
        {MaterialKind::Sand, {0}, Material::plain(MaterialTag::Sand1)},
        {MaterialKind::Sand, {0x55555556u}, Material::plain(MaterialTag::Sand2)},
        {MaterialKind::Sand, {0xFFFFFFFFu, 0xAAAAAAABu}, Material::plain(MaterialTag::Sand3)},
        {MaterialKind::Dirt, unit_words(0.0), Material::plain(MaterialTag::Dirt1)},
        {MaterialKind::Dirt, unit_words(0.5), Material::plain(MaterialTag::Dirt1)},
        {MaterialKind::Dirt, unit_words(0.75), Material::plain(MaterialTag::Dirt2)},
        {MaterialKind::Dirt, unit_words(0.96875), Material::plain(MaterialTag::Dirt3)},
        {MaterialKind::Water, {0, 0}, Material::water({FlowDirection::Left})},
        {MaterialKind::Water, {0, kTop}, Material::water({FlowDirection::Right})},
        {MaterialKind::Acid, {0xFFFFFFFFu, 0x7FFFFFFFu}, Material::acid({FlowDirection::Left})},
        {MaterialKind::Acid, {0, kTop}, Material::acid({FlowDirection::Right})},
        {MaterialKind::Stone, {}, Material::plain(MaterialTag::Stone)},
        {MaterialKind::Methane, {}, Material::methane({0})},
        {MaterialKind::FlammableMaskKeep, {}, Material::plain(MaterialTag::FlammableMaskKeep)},
        {MaterialKind::MaskKeep, {}, Material::plain(MaterialTag::MaskKeep)},
        {MaterialKind::Smoke, unit_words(0.5), Material::smoke({0}, 100)},
        {MaterialKind::Smoke, unit_words(0.75), Material::smoke({0}, 60)},
        {MaterialKind::Smoke, unit_words(0.96875), Material::smoke({0}, 30)},
        {MaterialKind::FireSpark, unit_words(0.5), Material::fire_spark({0}, 30)},
        {MaterialKind::FireSpark, unit_words(0.75), Material::fire_spark({0}, 15)},
        {MaterialKind::FireSpark, unit_words(0.96875), Material::smoke({0}, 5)},
        {MaterialKind::Fire, unit_words(0.5), Material::fire({100, 40})},
        {MaterialKind::Fire, unit_words(0.75), Material::fire({60, 40})},
        {MaterialKind::Fire, unit_words(0.96875), Material::fire({30, 40})},
    };
    for (const KindCase& c : cases) {
        ScriptedRng rng(c.words);
        const Material result = to_material(c.kind, rng);
        EXPECT_EQ(result, c.expected) << to_string(c.kind);
        // Every scripted word is used, and no more.
        EXPECT_EQ(rng.drawn(), static_cast<int>(c.words.size())) << to_string(c.kind);
    }
}

// The double nearest 0.6 is an odd multiple of 2^-53, so it lies halfway between two values a draw
// can give. Scaling by 2^52 is exact, and ceil and floor then pick those two neighbours, which
// must land in Dirt2 and Dirt1.
TEST(ToMaterial, ThresholdsAreStrict) {
    // v = 0.6 and v = 0.95 are not below their thresholds; take the nearest representable
    // values on the grid of 2^-52.
    const double at_six = std::ldexp(std::ceil(0.6 * 4503599627370496.0), -52);
    const double below_six = std::ldexp(std::floor(0.6 * 4503599627370496.0), -52);
    ASSERT_GE(at_six, 0.6);
    ASSERT_LT(below_six, 0.6);
    ScriptedRng a(unit_words(at_six));
    EXPECT_EQ(to_material(MaterialKind::Dirt, a), Material::plain(MaterialTag::Dirt2));
    ScriptedRng b(unit_words(below_six));
    EXPECT_EQ(to_material(MaterialKind::Dirt, b), Material::plain(MaterialTag::Dirt1));
}

TEST(ToMaterial, SameSeedSameSequence) {
    const MaterialKind kinds[] = {MaterialKind::Sand,  MaterialKind::Dirt,  MaterialKind::Water,
                                  MaterialKind::Smoke, MaterialKind::FireSpark,
                                  MaterialKind::Acid,  MaterialKind::Fire,  MaterialKind::Stone};
    ChaCha12Rng first(1234);
    ChaCha12Rng second(1234);
    for (int round = 0; round < 200; ++round) {
        for (const MaterialKind kind : kinds) {
            EXPECT_EQ(to_material(kind, first), to_material(kind, second));
        }
    }
    // Equal materials alone could hide a different number of words used; one more raw draw shows
    // that both generators stopped at the same place.
    EXPECT_EQ(first.next_u64(), second.next_u64());
}

TEST(ToMaterial, FollowsTheRawDrawsOfTheGenerator) {
    // Replays the same generator by hand: to_material must agree draw for draw.
    ChaCha12Rng rng(42);
    // Has to be read in the same order as rng, sand, water, then dirt. A misplaced draw would put
    // the rest of the loop out of step, so the checks stop at the first mismatch.
    ChaCha12Rng replay(42);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 300; ++i) {
        const Material sand = to_material(MaterialKind::Sand, rng);
        uint64_t product = 0;
        do {
            product = 3ull * replay.next_u32();
        } while (static_cast<uint32_t>(product) >= 0xC0000000u);
        // Works because the three sand tags are numbered 0 to 2 in the order of the choice.
        const auto expected_tag = static_cast<MaterialTag>(product >> 32);
        ASSERT_EQ(sand.tag, expected_tag);
        ++counts[product >> 32];

        const Material water = to_material(MaterialKind::Water, rng);
        ASSERT_EQ(water.liquid().flow_direction,
                  (replay.next_u64() >> 63) ? FlowDirection::Right : FlowDirection::Left);

        const Material dirt = to_material(MaterialKind::Dirt, rng);
        // The top 52 bits become the fraction of a double in [1, 2), and subtracting 1.0 moves it
        // to [0, 1). A draw of 0x8000000000000000 gives 1.5 and so 0.5.
        const double v =
            std::bit_cast<double>((replay.next_u64() >> 12) | 0x3FF0000000000000ull) - 1.0;
        const MaterialTag dirt_tag =
            v < 0.6 ? MaterialTag::Dirt1 : (v < 0.95 ? MaterialTag::Dirt2 : MaterialTag::Dirt3);
        ASSERT_EQ(dirt.tag, dirt_tag);
    }
    // All three sands come up.
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
    EXPECT_GT(counts[2], 0);
}

TEST(MaterialKindText, Names) {
    EXPECT_EQ(to_string(MaterialKind::Sand), "Sand");
    EXPECT_EQ(to_string(MaterialKind::FlammableMaskKeep), "FlammableMaskKeep");
    EXPECT_EQ(to_string(MaterialKind::MaskKeep), "MaskKeep");
}

}  // namespace
}  // namespace duskmire
