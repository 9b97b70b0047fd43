// Text layout with the 64-pixel renderer of the game's font (built on the first Vulkan device,
// validation on): one instance per shaped glyph, placed by the pen and the glyph records.
#include "renderer_vulkan/text/text_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "renderer_vulkan/support/gpu_suite.h"

namespace duskmire {
namespace {

using testing_support::GpuSuite;

// All tests of the suite share one renderer, made once in SetUpTestSuite, since building it
// uploads the glyph set to a device. The tests only read from it, so their order does not matter.
class TextLayout : public GpuSuite {
protected:
    static void SetUpTestSuite() {
        // The base class goes first: gpu_ is used on the next line to make the context.
        GpuSuite::SetUpTestSuite();
        const RenderContext context = gpu_->context(800, 600);
        renderer_ = new TextRenderer(context, testing_support::quiet_glyph_set(context, 64.0f));
    }
    static void TearDownTestSuite() {
        // The renderer was built on the suite's device, so it has to go before the base class
        // tears its own state down.
        delete renderer_;
        GpuSuite::TearDownTestSuite();
    }

    static const GlyphRecord& record(char32_t c) {
        return testing_support::record_of(renderer_->glyph_set(), c);
    }

    static inline TextRenderer* renderer_ = nullptr;
};

TEST_F(TextLayout, MaterialLabelGivesOneInstancePerCharacter) {
    const std::string text = "Material: Sand";
    const std::vector<GlyphInstance> glyphs = renderer_->layout(text);
    // An assertion that stops the test, because the fixed indices 8, 9 and 10 below are the colon,
    // the space and the "S" of this 14-character text.
    ASSERT_EQ(glyphs.size(), 14u);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphRecord& r = record(static_cast<char32_t>(text[i]));
        EXPECT_EQ(glyphs[i].glyph_index, r.texture_index) << text[i];
        EXPECT_EQ(glyphs[i].dimensions[0], static_cast<float>(r.width)) << text[i];
        EXPECT_EQ(glyphs[i].dimensions[1], static_cast<float>(r.height)) << text[i];
        // The vertical offset is how far the quad's bottom lies below the baseline: a glyph 12
        // high whose top is 10 above the baseline gets 2.
        EXPECT_EQ(glyphs[i].offset[1], static_cast<float>(r.height) - static_cast<float>(r.top))
            << text[i];
    }
    // The pen starts at 0: the first quad begins at "M"'s own left.
    EXPECT_EQ(glyphs[0].offset[0], static_cast<float>(record(U'M').left));
    // The space: an empty quad over the placeholder, which still moves the pen.
    const GlyphInstance& space = glyphs[9];
    EXPECT_EQ(space.glyph_index, 0u);
    EXPECT_EQ(space.dimensions, (std::array<float, 2>{0.0f, 0.0f}));
    // An instance stores pen plus left, so taking the record's left away again gives back the pen
    // at which the glyph was placed.
    const float pen_before_space = glyphs[8].offset[0] - static_cast<float>(record(U':').left);
    const float pen_after_space = glyphs[10].offset[0] - static_cast<float>(record(U'S').left);
    EXPECT_GT(pen_after_space - pen_before_space, 20.0f);  // the colon's and the space's advances
    // Pens only grow, left to right.
    float pen = -1.0f;
    // The comparison is strict, so each character needs an advance above zero. Starting from -1
    // lets the first pen, 0, pass.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const float at = glyphs[i].offset[0] - static_cast<float>(record(static_cast<char32_t>(text[i])).left);
        EXPECT_GT(at, pen) << i;
        pen = at;
    }
}

TEST_F(TextLayout, AGlyphOnTheBaselineHasOffsetZero) {
    const GlyphRecord& m = record(U'M');
    // The zero offset below only follows if the font's "M" stands exactly on the baseline, so that
    // is checked first.
    ASSERT_EQ(m.top, static_cast<int32_t>(m.height));
    EXPECT_EQ(renderer_->layout("M")[0].offset[1], 0.0f);
    // A descender reaches below the baseline.
    EXPECT_GT(renderer_->layout("p")[0].offset[1], 10.0f);
}

TEST_F(TextLayout, TheSameTextLaysOutTheSameEveryTime) {
    EXPECT_EQ(renderer_->layout("Block: Torch"), renderer_->layout("Block: Torch"));
    EXPECT_TRUE(renderer_->layout("").empty());
}

TEST_F(TextLayout, ACharacterOutsideTheSetIsFatal) {
    ScaleContext context;
    // The font itself must know the character: id 0 is the missing glyph of a font. With a real
    // id, the death below can only come from the glyph set lacking it.
    const uint16_t e_acute = glyph_id(renderer_->glyph_set().font, context, U'é');
    ASSERT_NE(e_acute, 0);
    EXPECT_DEATH(renderer_->layout("Caf\u00e9"),
                 "^" + std::to_string(e_acute) + " is missing as a glyph");
}

TEST(TextRendererImages, ASetOfMoreImagesThanSlotsIsFatal) {
    // Checked before anything is made on the device.
    const testing_support::NoDevice none;
    GlyphSet set;
    // One image more than the 98 slots, the smallest count that has to fail. Empty images are
    // enough, as only their number is looked at.
    set.images.resize(99);
    EXPECT_DEATH(TextRenderer(none.context(), std::move(set)),
                 "A glyph set of 99 images does not fit the 98 image slots");
}

TEST(PlaceGlyphs, AnIdMissingFromTheSetIsFatal) {
    // The id 7 is looked up in an empty map, and the message has to start with that id.
    const ShapedGlyph glyph{7, 10.0f};
    float pen = 0.0f;
    std::vector<GlyphInstance> instances;
    EXPECT_DEATH(place_glyphs(std::span(&glyph, 1), GlyphMap{}, pen, instances),
                 "^7 is missing as a glyph");
}

// The pen runs 1, 10.5, 14.5, 24. Each quad starts at pen plus left, so the two "x" land at 1 + 2
// = 3 and 14.5 + 2 = 16.5, while left and width never reach the pen itself.
TEST(PlaceGlyphs, OnlyAdvancesMoveThePen) {
    GlyphMap glyphs;
    glyphs.emplace(3, GlyphRecord{3, 5, 2, 10, 8, 12, U'x'});
    glyphs.emplace(4, GlyphRecord{4, 0, 0, 0, 0, 0, U' '});
    const ShapedGlyph cluster[] = {{3, 9.5f}, {4, 4.0f}, {3, 9.5f}};
    float pen = 1.0f;
    std::vector<GlyphInstance> instances;
    place_glyphs(cluster, glyphs, pen, instances);
    // The pen is passed by reference and ends after the last advance, so a following call can go
    // on from there.
    EXPECT_EQ(pen, 24.0f);
    ASSERT_EQ(instances.size(), 3u);
    EXPECT_EQ(instances[0], (GlyphInstance{5, {8.0f, 12.0f}, {3.0f, 2.0f}}));
    EXPECT_EQ(instances[1], (GlyphInstance{0, {0.0f, 0.0f}, {10.5f, 0.0f}}));
    EXPECT_EQ(instances[2], (GlyphInstance{5, {8.0f, 12.0f}, {16.5f, 2.0f}}));
}

// Text coordinates are shifted by the position and scaled to -1..1, with y growing downwards as in
// Vulkan. In the second case 100 + 700 = 800 and 50 + 550 = 600 meet the window's far corner,
// which is 1, 1.
TEST(TextProjection, WindowPixelsRelativeToTheTextPosition) {
    const Mat4 projection = text_projection(0.0f, 64.0f, 800.0f, 600.0f);
    const Vec4 start = mat4_apply(projection, {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(start[0], -1.0f);
    EXPECT_FLOAT_EQ(start[1], 64.0f / 300.0f - 1.0f);
    const Vec4 corner = mat4_apply(text_projection(100.0f, 50.0f, 800.0f, 600.0f),
                                   {700.0f, 550.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(corner[0], 1.0f);
    EXPECT_FLOAT_EQ(corner[1], 1.0f);
}

}  // namespace
}  // namespace duskmire
