/*
 * Pins the 32-bit cell word, the materials packed into it, and their text and colour forms against
 * constants worked out by hand. A cell holds tag, two payload bytes and state from the lowest byte
 * up; make_cell packs a material and a state, and cell_record unpacks them or gives nothing for an
 * empty cell. Equality, text and colour work on the unpacked material, whose tag decides what the
 * payload bytes mean.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/material.h"
#include "engine/material_color.h"
#include "engine/material_record.h"

namespace duskmire {
namespace {

TEST(CellFormat, EmptyCellIsStateByteTwo) {
    EXPECT_EQ(EMPTY_CELL, 0x02000000u);
    EXPECT_TRUE(cell_is_empty(EMPTY_CELL));
    // Bytes 0 to 2 do not matter once byte 3 is 2.
    EXPECT_TRUE(cell_is_empty(0x02FFFFFFu));
    // Carries the tag byte of Fire, yet counts as empty, so the tag means something only after the
    // state byte has been checked.
    EXPECT_TRUE(cell_is_empty(0x0200060Au));
    // Zero-filled memory therefore reads as Sand1, not as empty cells; a buffer meant to be empty
    // has to be filled with EMPTY_CELL.
    EXPECT_FALSE(cell_is_empty(0x00000000u));  // Sand1, not yet updated
    EXPECT_FALSE(cell_is_empty(0x01000000u));
    EXPECT_FALSE(cell_optional_material(0x02FFFFFFu).has_value());
    EXPECT_EQ(cell_optional_material(0x02FFFFFFu).tag, NO_MATERIAL_TAG);
    EXPECT_EQ(cell_record(0x0203020Au), std::nullopt);
}

TEST(CellFormat, WordLayoutIsTagPayloadState) {
    // Life 100 (0x64) goes into byte 1 and spread_at 40 (0x28) into byte 2; tag 10 below them and
    // state 1 above complete the word 0x0128640A.
    const Material fire = Material::fire({0x64, 0x28});
    const Cell cell = make_cell(fire, UpdateState::AlreadyUpdated);
    EXPECT_EQ(cell, 0x0128640Au);
    // The same bytes in memory, as the layers read them.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&cell);
    // The tag comes first in memory because the word is stored little-endian; on a big-endian
    // machine these four checks would fail.
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 0x64);
    EXPECT_EQ(bytes[2], 0x28);
    EXPECT_EQ(bytes[3], 1);
    EXPECT_EQ(cell_tag(cell), MaterialTag::Fire);
    EXPECT_EQ(cell_byte1(cell), 0x64);
    EXPECT_EQ(cell_byte2(cell), 0x28);
    EXPECT_EQ(cell_state_byte(cell), 1);
    EXPECT_FALSE(cell_is_not_updated(cell));
    EXPECT_EQ(cell_material(cell), fire);
    EXPECT_EQ(cell_record(cell), (MaterialRecord{fire, UpdateState::AlreadyUpdated}));
}

TEST(CellFormat, StateChangesKeepTheMaterialBytes) {
    const Cell water = make_cell(Material::water({FlowDirection::Right}), UpdateState::NotUpdatedYet);
    EXPECT_EQ(water, 0x00000106u);
    EXPECT_EQ(cell_with_state(water, UpdateState::AlreadyUpdated), 0x01000106u);
    // Emptying replaces just the state byte, so the result differs from EMPTY_CELL; test a cell
    // with cell_is_empty rather than with ==.
    EXPECT_EQ(cell_emptied(water), 0x02000106u);
    EXPECT_TRUE(cell_is_empty(cell_emptied(water)));
    EXPECT_EQ(to_cell(std::nullopt), EMPTY_CELL);
    EXPECT_EQ(to_cell(cell_record(water)), water);
}

TEST(Material, EqualityIgnoresBytesWithoutMeaning) {
    // Stone has no payload, so both spare bytes are ignored. For Water on the next line byte 1 is
    // the flow and counts, while byte 2 is ignored.
    EXPECT_EQ((Material{MaterialTag::Stone, 7, 9}), Material::plain(MaterialTag::Stone));
    EXPECT_EQ((Material{MaterialTag::Water, 1, 9}), Material::water({FlowDirection::Right}));
    EXPECT_NE(Material::water({FlowDirection::Right}), Material::water({FlowDirection::Left}));
    EXPECT_NE(Material::smoke({0}, 5), Material::smoke({0}, 6));
    EXPECT_NE(Material::fire({5, 40}), Material::fire({5, 41}));
    EXPECT_NE(Material::plain(MaterialTag::Sand1), Material::plain(MaterialTag::Sand2));
    EXPECT_EQ(OptionalMaterial::none(), OptionalMaterial{});
    // Sand1 has tag 0, so an absent material needs a tag of its own and cannot be a zeroed one.
    EXPECT_NE(OptionalMaterial::none(), OptionalMaterial(Material::plain(MaterialTag::Sand1)));
}

TEST(Material, PayloadViews) {
    const Material spark = Material::fire_spark({-1}, 30);
    // The direction is a signed byte: -1 is stored as 0xFF and has to come back as -1, not 255.
    EXPECT_EQ(spark.gas().direction, -1);
    EXPECT_EQ(spark.life(), 30);
    // Any non-zero flow byte reads as Right.
    EXPECT_EQ((Material{MaterialTag::Acid, 7, 0}).liquid().flow_direction, FlowDirection::Right);
    EXPECT_EQ(Material::fire({61, 40}).fire(), (Fire{61, 40}));
}

// Goes through the tags by number, so renumbering MaterialTag breaks it. The sets may overlap: 13
// is both flammable and a mask, while 7 is in none.
TEST(Material, MaterialSets) {
    for (uint8_t tag = 0; tag < MATERIAL_TAG_COUNT; ++tag) {
        const auto t = static_cast<MaterialTag>(tag);
        EXPECT_EQ(is_liquid(t), tag == 6 || tag == 9) << tag;
        EXPECT_EQ(is_fire(t), tag == 10 || tag == 11) << tag;
        EXPECT_EQ(is_flammable(t), tag == 8 || tag == 13) << tag;
        EXPECT_EQ(is_granular(t), tag <= 5) << tag;
        EXPECT_EQ(is_mask(t), tag == 12 || tag == 13) << tag;
    }
}

// An OptionalMaterial is wrapped in Some(...) or reads None, while a plain Material, in a record
// or a stream, prints without the wrapper.
TEST(MaterialText, Forms) {
    struct Case {
        OptionalMaterial material;
        const char* text;
    };
    const Case cases[] = {
        {Material::plain(MaterialTag::Sand1), "Some(Sand1)"},
        {Material::plain(MaterialTag::FlammableMaskKeep), "Some(FlammableMaskKeep)"},
        {Material::water({FlowDirection::Right}), "Some(Water(Liquid { flow_direction: Right }))"},
        {Material::acid({FlowDirection::Left}), "Some(Acid(Liquid { flow_direction: Left }))"},
        {Material::methane({1}), "Some(Methane(Gas { direction: 1 }))"},
        {Material::fire({100, 40}), "Some(Fire(Fire { life_left: 100, spread_at: 40 }))"},
        {Material::fire_spark({-1}, 30), "Some(FireSpark(Gas { direction: -1 }, 30))"},
        {Material::smoke({0}, 200), "Some(Smoke(Gas { direction: 0 }, 200))"},
        {OptionalMaterial::none(), "None"},
    };
    for (const Case& c : cases) EXPECT_EQ(to_string(c.material), c.text);

    const MaterialRecord record{Material::plain(MaterialTag::Stone), UpdateState::AlreadyUpdated};
    EXPECT_EQ(to_string(record), "MaterialRecord { mat: Stone, state: AlreadyUpdated }");
    std::ostringstream out;
    out << record.mat << " " << UpdateState::NotUpdatedYet;
    EXPECT_EQ(out.str(), "Stone NotUpdatedYet");
    EXPECT_EQ(to_string(std::optional<MaterialRecord>{}), "None");
}

struct ColorCase {
    Material material;
    uint8_t red, green, blue, alpha;
};

// Fire rows come in pairs at both ends of a band, such as 21 and 30, so a limit moved by one fails
// here. A spark of life 15 is odd and a multiple of 3 and gets green 150, so the multiple of 3
// takes precedence. The smoke rows fit 1.8 of grey and 2.55 of alpha per unit of life, fractions
// dropped and both capped at 255: life 86 gives 154.8 and 219.3, stored as 154 and 219.
TEST(MaterialColor, Table) {
    const ColorCase cases[] = {
        {Material::plain(MaterialTag::Sand1), 221, 213, 128, 255},
        {Material::plain(MaterialTag::Sand2), 224, 216, 139, 255},
        {Material::plain(MaterialTag::Sand3), 219, 211, 123, 255},
        {Material::plain(MaterialTag::Dirt1), 122, 72, 65, 255},
        {Material::plain(MaterialTag::Dirt2), 143, 86, 78, 255},
        {Material::plain(MaterialTag::Dirt3), 77, 43, 50, 255},
        {Material::water({FlowDirection::Left}), 11, 107, 135, 200},
        {Material::water({FlowDirection::Right}), 11, 107, 135, 200},
        {Material::plain(MaterialTag::Stone), 86, 101, 113, 255},
        {Material::methane({0}), 102, 200, 153, 80},
        {Material::acid({FlowDirection::Right}), 102, 200, 103, 255},
        {Material::plain(MaterialTag::MaskKeep), 0, 0, 255, 255},
        {Material::plain(MaterialTag::FlammableMaskKeep), 0, 0, 255, 255},
        // Fire bands by life_left, edges of every band.
        {Material::fire({0, 40}), 252, 44, 3, 255},
        {Material::fire({20, 40}), 252, 44, 3, 255},
        {Material::fire({21, 40}), 252, 140, 3, 255},
        {Material::fire({30, 40}), 252, 140, 3, 255},
        {Material::fire({31, 40}), 250, 111, 30, 255},
        {Material::fire({40, 40}), 250, 111, 30, 255},
        {Material::fire({41, 40}), 252, 44, 3, 255},
        {Material::fire({50, 40}), 252, 44, 3, 255},
        {Material::fire({51, 40}), 252, 140, 3, 255},
        {Material::fire({60, 40}), 252, 140, 3, 255},
        {Material::fire({61, 40}), 255, 217, 28, 255},
        {Material::fire({70, 40}), 255, 217, 28, 255},
        {Material::fire({71, 40}), 252, 44, 3, 255},
        {Material::fire({80, 40}), 252, 44, 3, 255},
        {Material::fire({81, 40}), 252, 140, 3, 255},
        {Material::fire({90, 40}), 252, 140, 3, 255},
        {Material::fire({91, 40}), 255, 217, 28, 255},
        {Material::fire({255, 0}), 255, 217, 28, 255},
        // Sparks: green 150 on multiples of 3, else 255 when odd, else 50.
        {Material::fire_spark({0}, 30), 255, 150, 0, 255},
        {Material::fire_spark({0}, 15), 255, 150, 0, 255},
        {Material::fire_spark({0}, 0), 255, 150, 0, 255},
        {Material::fire_spark({0}, 29), 255, 255, 0, 255},
        {Material::fire_spark({0}, 28), 255, 50, 0, 255},
        {Material::fire_spark({1}, 1), 255, 255, 0, 255},
        // Smoke in single precision.
        {Material::smoke({0}, 100), 180, 180, 180, 255},
        {Material::smoke({0}, 60), 108, 108, 108, 153},
        {Material::smoke({0}, 30), 54, 54, 54, 76},
        {Material::smoke({0}, 5), 9, 9, 9, 12},
        {Material::smoke({0}, 86), 154, 154, 154, 219},
        {Material::smoke({0}, 0), 0, 0, 0, 0},
        {Material::smoke({0}, 142), 255, 255, 255, 255},  // grey saturates at 255
        {Material::smoke({0}, 255), 255, 255, 255, 255},
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(material_color(c.material), rgba_word(c.red, c.green, c.blue, c.alpha))
            << to_string(c.material);
    }
}

TEST(MaterialColor, WordIsRgbaInMemoryOrder) {
    const uint32_t water = material_color(Material::water({FlowDirection::Left}));
    // 200, 135, 107 and 11 are 0xC8, 0x87, 0x6B and 0x0B, so alpha sits in the top byte and red in
    // the lowest, which little-endian storage puts first in memory.
    EXPECT_EQ(water, 0xC8876B0Bu);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&water);
    EXPECT_EQ(bytes[0], 11);
    EXPECT_EQ(bytes[1], 107);
    EXPECT_EQ(bytes[2], 135);
    EXPECT_EQ(bytes[3], 200);
}

// Goes through each life of two bands, where the table has just their edges: 61 to 70 share the
// colour of 91, and 71 to 80 that of 0.
TEST(MaterialColor, FireBandsRepeat) {
    for (uint8_t life = 61; life <= 70; ++life) {
        EXPECT_EQ(material_color(Material::fire({life, 40})),
                  material_color(Material::fire({91, 40})));
    }
    for (uint8_t life = 71; life <= 80; ++life) {
        EXPECT_EQ(material_color(Material::fire({life, 40})),
                  material_color(Material::fire({0, 40})));
    }
}

}  // namespace
}  // namespace duskmire
