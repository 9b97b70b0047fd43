// Glyph sets of the game's font on the first Vulkan device (Mesa's software rasteriser in CI),
// with the validation layer on: the images, the records and the start-up lines.
#include "renderer_vulkan/text/glyph_set.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "renderer_vulkan/support/gpu_suite.h"
#include "renderer_vulkan/text/glyph_slots.h"

namespace duskmire {
namespace {

using testing_support::GpuSuite;
using testing_support::record_of;
using testing_support::run_folder;

// Both sets as the overlay makes them, built once; the standard output of the 64-pixel set.
class GlyphSets : public GpuSuite {
protected:
    static void SetUpTestSuite() {
        // The base class goes first, because gpu_ is used on the next line.
        GpuSuite::SetUpTestSuite();
        const RenderContext context = gpu_->context(800, 600);
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        large_ = new GlyphSet(load_glyph_set(FONT_PATH, context, 64.0f));
        // The capture ends before the small set is built, so the string holds the output of the
        // 64-pixel set alone.
        large_output_ = new std::string(testing::internal::GetCapturedStdout());
        small_ = new GlyphSet(testing_support::quiet_glyph_set(context, 16.0f));
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        // Printed for information after the capture has ended; no test depends on the time.
        std::printf("Both glyph sets built in %.1f ms\n", took.count());
    }
    static void TearDownTestSuite() {
        // The sets own images made on the suite's device, and Vulkan wants those destroyed before
        // the device, so the base class is torn down last.
        delete large_output_;
        delete small_;
        delete large_;
        GpuSuite::TearDownTestSuite();
    }

    // Null until the suite is set up. The tests share these sets and only read them, so their
    // order does not matter.
    static inline GlyphSet* large_ = nullptr;
    static inline GlyphSet* small_ = nullptr;
    static inline std::string* large_output_ = nullptr;
};

TEST(GlyphCharacters, NinetyEightCodePointsInOrder) {
    const std::u32string expected =
        U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        U".!\"£$%^&*()-+_={}[];:'@#~,.<>/?\\|`¬ ";
    EXPECT_EQ(std::u32string(GLYPH_CHARACTERS.begin(), GLYPH_CHARACTERS.end()), expected);
    // The two counts agree because the space makes no image, which leaves its place to the
    // placeholder: 1 + 97 = 98.
    EXPECT_EQ(GLYPH_CHARACTERS.size(), GLYPH_IMAGE_SLOTS);
    // 26 + 26 letters and 10 digits fill places 0 to 61, so the punctuation starts at 62. The full
    // stop is listed twice, which later tests rely on.
    EXPECT_EQ(GLYPH_CHARACTERS[62], U'.');
    EXPECT_EQ(GLYPH_CHARACTERS[88], U'.');
}

TEST_F(GlyphSets, ThePlaceholderThenOneImagePerCodePointWithPixels) {
    for (const GlyphSet* set : {large_, small_}) {
        // Every code point but the space has pixels: the placeholder and 97 glyph images.
        ASSERT_EQ(set->images.size(), GLYPH_IMAGE_SLOTS);
        const gpu::Image& placeholder = *set->images[0]->image();
        EXPECT_EQ(placeholder.format(), VK_FORMAT_R8G8B8A8_SRGB);
        EXPECT_EQ(placeholder.extent().width, 1u);
        EXPECT_EQ(placeholder.extent().height, 1u);
        for (size_t i = 1; i < set->images.size(); ++i) {
            // Blue comes first here, in line with the byte order of the rasterised coverage; the
            // placeholder is stored red first.
            EXPECT_EQ(set->images[i]->image()->format(), VK_FORMAT_B8G8R8A8_SRGB) << i;
        }
    }
    EXPECT_EQ(large_->size, 64.0f);
    EXPECT_EQ(small_->size, 16.0f);
}

TEST_F(GlyphSets, RecordsPointAtTheirImagesInRenderingOrder) {
    for (const GlyphSet* set : {large_, small_}) {
        // A texture index is the character's place in GLYPH_CHARACTERS plus one, since slot 0 is
        // the placeholder: A is at 0 and gets 1, a is at 26 and gets 27, ¬ is at 96 and gets 97.
        // The space comes last, so its missing image shifts no other index.
        EXPECT_EQ(record_of(*set, U'A').texture_index, 1u);
        EXPECT_EQ(record_of(*set, U'B').texture_index, 2u);
        EXPECT_EQ(record_of(*set, U'a').texture_index, 27u);
        EXPECT_EQ(record_of(*set, U'¬').texture_index, 97u);
        for (const auto& [id, r] : set->glyphs) {
            EXPECT_EQ(r.glyph_id, id);
            // A record on the placeholder has size 0 by 0 while that image is 1 by 1, so the sizes
            // below would not match.
            if (r.texture_index == 0) continue;
            const VkExtent2D extent = set->images[r.texture_index]->image()->extent();
            EXPECT_EQ(extent.width, r.width) << "glyph " << id;
            EXPECT_EQ(extent.height, r.height) << "glyph " << id;
        }
        // One record per glyph id: 97 distinct characters (the full stop comes twice).
        EXPECT_EQ(set->glyphs.size(), 97u);
    }
}

TEST_F(GlyphSets, TheFullStopKeepsItsFirstImageButPointsAtTheSecond) {
    const GlyphRecord& stop = record_of(*large_, U'.');
    // Records are keyed by glyph id, so the full stop at place 88 overwrites the record made at
    // place 62, and the index moves from 63 to 89. The earlier image stays in the list, so later
    // indices are not disturbed.
    EXPECT_EQ(stop.texture_index, 89u);  // the 89th code point
    const VkExtent2D first = large_->images[63]->image()->extent();
    EXPECT_EQ(first.width, stop.width);
    EXPECT_EQ(first.height, stop.height);
    // Compares the pointers, not the pixels: the repeated character got an image of its own.
    EXPECT_NE(large_->images[63], large_->images[89]);
}

TEST_F(GlyphSets, TheSpaceHasThePlaceholderAndNoSize) {
    const GlyphRecord& space = record_of(*large_, U' ');
    EXPECT_EQ(space.texture_index, 0u);
    EXPECT_EQ(space.width, 0u);
    EXPECT_EQ(space.height, 0u);
}

TEST_F(GlyphSets, PrintsTheFontLinesThenFiveDiagnosticLines) {
    const std::string& out = *large_output_;
    // A search from the back limited to position 0 can match at the very start alone, so this is a
    // starts-with test.
    EXPECT_EQ(out.rfind("regular\n[Copyright] ", 0), 0u) << out;
    // The closing newline is looked at but not consumed, because the next match needs it as its
    // own opening newline. Otherwise every second one of several adjacent lines would be skipped.
    const std::regex diagnostics(
        "\n(H|e|l|o| ) Placement \\{ left: (-?\\d+), top: (-?\\d+), width: (\\d+), height: "
        "(\\d+) \\} len: (\\d+)(?=\n)");
    std::string order;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), diagnostics);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        order += m[1].str();
        const GlyphRecord& r = record_of(*large_, static_cast<char32_t>(m[1].str()[0]));
        EXPECT_EQ(std::stoi(m[2]), r.left);
        EXPECT_EQ(std::stoi(m[3]), r.top);
        EXPECT_EQ(std::stoul(m[4]), r.width);
        EXPECT_EQ(std::stoul(m[5]), r.height);
        // The printed length is in bytes, four for each pixel.
        EXPECT_EQ(std::stoul(m[6]), std::stoul(m[4]) * std::stoul(m[5]) * 4) << m[0];
    }
    // The lines follow the order of GLYPH_CHARACTERS, so l appears once. This also fails if the
    // pattern matched nothing and the loop checked nothing.
    EXPECT_EQ(order, "Helo ") << out;
    // Two blanks start the line: the space character itself and the separator after it.
    EXPECT_NE(out.find("\n  Placement { left: 0, top: 0, width: 0, height: 0 } len: 0\n"),
              std::string::npos)
        << out;
}

TEST_F(GlyphSets, CharactersTheFontLacksShareGlyphZeroWrittenByTheLaterOne) {
    testing::internal::CaptureStdout();
    std::optional<FontData> font = load_font(FONT_PATH);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(font.has_value());
    // Two private-use characters surround one that the font has. Both map to glyph 0, so three
    // characters leave two records, and the one for glyph 0 is written first for U+E000 and then
    // again for U+E001.
    const char32_t characters[] = {U'\uE000', U'A', U'\uE001'};
    const GlyphSet set =
        render_glyph_set(std::move(*font), characters, gpu_->context(800, 600), 64.0f);
    ASSERT_EQ(set.glyphs.size(), 2u);
    ASSERT_TRUE(set.glyphs.contains(0));
    const GlyphRecord& missing = set.glyphs.at(0);
    EXPECT_EQ(missing.ch, U'\uE001');
    // The font's glyph 0 (a box) has pixels: both lacking characters made an image, and the
    // record points at the later one.
    ASSERT_EQ(set.images.size(), 4u);
    // Slot 0 is the placeholder, 1 belongs to U+E000, 2 to A and 3 to U+E001.
    EXPECT_EQ(missing.texture_index, 3u);
}

TEST(GlyphSetFont, AMissingFontStopsStartUpBeforeAnyUploadNamingThePath) {
    const testing_support::NoDevice none;
    const RenderContext nothing = none.context();
    // The call runs in a child process that has to die, and its stderr is searched for the text.
    // The context comes from NoDevice, so the font must be rejected before any GPU work.
    EXPECT_DEATH(load_glyph_set("fonts/Missing-Font.ttf", nothing, 64.0f),
                 "Could not load font file fonts/Missing-Font.ttf");
    // A file that exists but holds a picture ends with the same message as a missing one.
    const std::string not_a_font = (run_folder() / "sprites" / "dirt-1.png").string();
    EXPECT_DEATH(load_glyph_set(not_a_font, nothing, 64.0f),
                 "Could not load font file " + not_a_font);
}

}  // namespace
}  // namespace duskmire
