// The font functions on FreeType with the game's font file: the start-up lines of a loaded
// font, the attribute and identifier words, and glyphs rasterised in per-channel coverage.
#include "renderer_vulkan/text/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "renderer_vulkan/support/headless_gpu.h"
#include "renderer_vulkan/text/glyph_set.h"

namespace duskmire {
namespace {

std::string font_path() { return (testing_support::run_folder() / FONT_PATH).string(); }

// Loads the font while hiding the lines that load_font prints. GoogleTest allows one stdout
// capture at a time, so call this outside any other capture. The capture ends before the failure
// is reported, which keeps the message visible. A failed load marks the test as failed but still
// returns an empty FontData.
FontData roboto() {
    testing::internal::CaptureStdout();
    std::optional<FontData> font = load_font(font_path());
    testing::internal::GetCapturedStdout();
    if (!font) ADD_FAILURE() << "could not load " << font_path();
    return font ? std::move(*font) : FontData{};
}

TEST(LoadFont, PrintsTheAttributesThenEveryNameInTableOrder) {
    testing::internal::CaptureStdout();
    const std::optional<FontData> font = load_font(font_path());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(font.has_value());
    // The font keeps the complete file in memory, not just the parsed tables.
    EXPECT_EQ(font->bytes.size(), std::filesystem::file_size(font_path()));
    // The whole text is compared, so the order of the lines, the brackets and the last newline all
    // count. The first line is the attributes' text, which is "regular" when nothing differs from
    // normal.
    EXPECT_EQ(out,
              "regular\n"
              "[Copyright] Copyright 2011 Google Inc. All Rights Reserved.\n"
              "[Family] Roboto\n"
              "[SubFamily] Regular\n"
              "[UniqueId] Google:Roboto Regular:2017\n"
              "[Full] Roboto\n"
              "[Version] Version 2.138; 2017\n"
              "[PostScript] Roboto-Regular\n"
              "[Trademark] Roboto is a trademark of Google.\n"
              "[Manufacturer] Google\n"
              "[Designer] Christian Robertson\n"
              "[VendorUrl] Google.com\n"
              "[DesignerUrl] Google.com\n"
              "[License] Licensed under the Apache License, Version 2.0\n"
              "[LicenseUrl] http://www.apache.org/licenses/LICENSE-2.0\n");
}

TEST(LoadFont, GivesNothingAndPrintsNothingForAMissingFileOrOneThatIsNoFont) {
    // This file exists and can be read, so it gets past opening and fails as a font, while the
    // other path fails at opening.
    const std::filesystem::path picture =
        testing_support::run_folder() / "sprites" / "dirt-1.png";
    for (const std::string& path : {std::string("fonts/no-such-font.ttf"), picture.string()}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(load_font(path).has_value()) << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << path;
    }
}

// The key belongs to the load, not to the file: loading the same path twice gives two different
// keys.
TEST(LoadFont, EachLoadedFontHasItsOwnKey) {
    EXPECT_NE(roboto().key, roboto().key);
}

TEST(FontAttributes, OnlyTheWordsThatDifferFromNormal) {
    // The fields are stretch, weight, italic and oblique, and the words come out in that order.
    // Stretch 5 and weight 400 are normal and add no word. Values without a name of their own,
    // such as weight 450 or stretch 12, are printed as numbers.
    const struct {
        FontAttributes attributes;
        const char* text;
    } cases[] = {
        {{}, "regular"},
        {{5, 700, false, false}, "bold"},
        {{5, 400, true, false}, "italic"},
        {{5, 400, false, true}, "oblique"},
        {{3, 300, true, false}, "condensed light italic"},
        {{9, 900, false, false}, "ultra-expanded black"},
        {{5, 450, false, false}, "weight 450"},
        {{12, 400, false, false}, "stretch 12"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_string(c.attributes), c.text);
}

TEST(FontNames, IdentifiersAreOpenTypeNamesOrOther) {
    // OpenType reserves id 15 and its predefined names end at 25, so 15, 26 and 256 keep their
    // number in the text.
    const struct {
        uint16_t id;
        const char* name;
    } cases[] = {{0, "Copyright"},          {1, "Family"},
                 {2, "SubFamily"},          {6, "PostScript"},
                 {15, "Other(15)"},         {16, "TypographicFamily"},
                 {17, "TypographicSubFamily"}, {25, "VariationsPostScriptNamePrefix"},
                 {26, "Other(26)"},         {256, "Other(256)"}};
    for (const auto& c : cases) EXPECT_EQ(name_identifier(c.id), c.name) << c.id;
}

TEST(RenderGlyph, HintedOutlinesGiveFourBytesOfPerChannelCoverage) {
    const FontData font = roboto();
    ScaleContext context;
    const uint16_t id = glyph_id(font, context, U'H');
    // Glyph 0 stands for a missing character, and rendering it would measure the wrong shape.
    ASSERT_NE(id, 0);
    const std::optional<RasterisedGlyph> glyph =
        render_glyph(font, context, 64.0f, true, id, 0.0f, 0.0f);
    ASSERT_TRUE(glyph.has_value());
    const Placement& p = glyph->placement;
    EXPECT_GT(p.width, 30u);
    EXPECT_EQ(p.height, 46u);  // cap height of Roboto at 64 pixels, on the baseline
    // The top is counted upwards from the baseline, so a top equal to the height puts the bottom
    // row right on the baseline.
    EXPECT_EQ(p.top, 46);
    // Rows are packed without padding. The loop below reads four bytes at a time and relies on
    // this size, hence the assert.
    ASSERT_EQ(glyph->pixels.size(), size_t{p.width} * p.height * 4);

    // Blue, green, red, then their maximum; the stems' edges differ from channel to channel.
    size_t coloured_edges = 0;
    // Counts pixels covered fully in all three channels, which lie inside the strokes.
    size_t full = 0;
    for (size_t i = 0; i < glyph->pixels.size(); i += 4) {
        const uint8_t* px = &glyph->pixels[i];
        EXPECT_EQ(px[3], std::max({px[0], px[1], px[2]}));
        // Adds 1 where blue and red differ. Plain grey coverage would have them equal everywhere
        // and leave the count at 0.
        coloured_edges += px[0] != px[2];
        full += px[0] == 255 && px[1] == 255 && px[2] == 255;
    }
    EXPECT_GT(coloured_edges, 0u);
    // One solid column in both 46-row stems makes 92 pixels, so passing 100 takes more than a
    // one-pixel core in each.
    EXPECT_GT(full, 100u);

    // The size is the set's pixel size: a quarter of it, a quarter of the cap height.
    const std::optional<RasterisedGlyph> small =
        render_glyph(font, context, 16.0f, true, id, 0.0f, 0.0f);
    ASSERT_TRUE(small.has_value());
    // A quarter of 46 is 11.5, and a bitmap has whole rows, hence 12.
    EXPECT_EQ(small->placement.height, 12u);
}

TEST(RenderGlyph, TheSpaceHasNoPixels) {
    const FontData font = roboto();
    ScaleContext context;
    const std::optional<RasterisedGlyph> space =
        render_glyph(font, context, 64.0f, true, glyph_id(font, context, U' '), 0.0f, 0.0f);
    // A glyph without ink is a success with an empty result, which callers can tell apart from a
    // failed rendering, where the optional is empty.
    ASSERT_TRUE(space.has_value());
    EXPECT_EQ(space->placement, Placement{});
    EXPECT_TRUE(space->pixels.empty());
}

TEST(GlyphIds, CharactersTheFontLacksMapToZero) {
    const FontData font = roboto();
    ScaleContext context;
    EXPECT_NE(glyph_id(font, context, U'A'), 0);
    // The pound sign lies outside ASCII, so this also shows that the lookup goes by code point.
    EXPECT_NE(glyph_id(font, context, U'£'), 0);
    EXPECT_EQ(glyph_id(font, context, U'\uE000'), 0);  // private use
}

TEST(Placements, PrintAsARecord) {
    // Four different values, one negative and one zero, would expose swapped fields or a lost
    // sign. The glyph set's diagnostic lines use this same format.
    EXPECT_EQ(to_string(Placement{-1, 46, 37, 0}),
              "Placement { left: -1, top: 46, width: 37, height: 0 }");
}

}  // namespace
}  // namespace duskmire
