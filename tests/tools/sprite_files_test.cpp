/*
 * Compares the PNG files in the run folder with what the program expects of them and with what the
 * catalogue's draw functions produce. decode reads a file into its header values and RGBA bytes,
 * and every failure comes back as an empty optional. The table of expected pictures serves two
 * tests, one for size and format and one for the catalogue's paths. The files must exist before
 * the tests run, since nothing here writes them.
 */
#include <gtest/gtest.h>
#include <spng.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "art/sprite_catalogue.h"

namespace duskmire::art {
namespace {

const std::filesystem::path run_folder = DUSKMIRE_RUN_DIR;

// The colour type and bit depth describe the file as stored, while rgba is converted to four bytes
// a pixel whatever the file holds.
struct DecodedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t colour_type = 0;
    uint8_t bit_depth = 0;
    std::vector<uint8_t> rgba;
};

std::optional<DecodedPng> decode(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. The bytes must outlive the context, which reads from this buffer without
    // copying it.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    spng_ctx* context = spng_ctx_new(0);
    DecodedPng png;
    spng_ihdr header{};
    std::size_t size = 0;
    // libspng returns 0 on success. The chain stops at the first failure, so size is only used
    // once it has been filled in.
    bool ok = spng_set_png_buffer(context, bytes.data(), bytes.size()) == 0 &&
              spng_get_ihdr(context, &header) == 0 &&
              spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        png.rgba.resize(size);
        ok = spng_decode_image(context, png.rgba.data(), size, SPNG_FMT_RGBA8, 0) == 0;
    }
    // Freed before the check of ok, so that both ways out release the context.
    spng_ctx_free(context);
    if (!ok) return std::nullopt;
    png.width = header.width;
    png.height = header.height;
    png.colour_type = header.color_type;
    png.bit_depth = header.bit_depth;
    return png;
}

struct ExpectedPicture {
    std::string path;
    uint32_t width;
    uint32_t height;
};

// Strips of 16-pixel frames (20 per block kind, 22 for grass, 3 for the torch), the wall's
// 20 frames of 32, the player's 10 x 6 sheet of 64-pixel frames, a backdrop covering
// 3840 x 2160 at five times its size, and 100-pixel hints.
const std::string hints = "sprites/buttons/keyboard-and-mouse/Dark/";
// The order counts: it is compared with the catalogue's order below.
const std::vector<ExpectedPicture> expected_pictures = {
    {"sprites/dirt-1.png", 320, 16},
    {"sprites/grass-1.png", 352, 16},
    {"sprites/wood-1.png", 320, 16},
    {"sprites/stone-1.png", 320, 16},
    {"sprites/torch-1.png", 48, 16},
    {"sprites/dirt-wall-1.png", 640, 32},
    {"sprites/player-alt1.png", 640, 384},
    {"sprites/mountain-bg-1.png", 768, 432},
    {hints + "1_Key_Dark.png", 100, 100},
    {hints + "2_Key_Dark.png", 100, 100},
    {hints + "9_Key_Dark.png", 100, 100},
    {hints + "0_Key_Dark.png", 100, 100},
    {hints + "Mouse_Left_Key_Dark.png", 100, 100},
    {hints + "Mouse_Middle_Key_Dark.png", 100, 100},
    {hints + "Mouse_Right_Key_Dark.png", 100, 100},
};

TEST(SpriteFiles, EveryPictureIsAnEightBitRgbaPngOfItsSize) {
    for (const ExpectedPicture& expected : expected_pictures) {
        SCOPED_TRACE(expected.path);
        const std::optional<DecodedPng> png = decode(run_folder / expected.path);
        // A missing picture ends the test here, as the lines below read through the optional.
        ASSERT_TRUE(png.has_value()) << "missing or undecodable";
        EXPECT_EQ(png->colour_type, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
        EXPECT_EQ(png->bit_depth, 8);
        EXPECT_EQ(png->width, expected.width);
        EXPECT_EQ(png->height, expected.height);
    }
}

TEST(SpriteFiles, BackdropCoversTwoThousandByFifteenHundredAtFiveTimes) {
    const std::optional<DecodedPng> png = decode(run_folder / "sprites/mountain-bg-1.png");
    ASSERT_TRUE(png.has_value());
    // The width gives 768 * 5 = 3840 and the height 432 * 5 = 2160.
    EXPECT_GE(png->width * 5, 2000U);
    EXPECT_GE(png->height * 5, 1500U);
}

TEST(SpriteFiles, CatalogueNamesExactlyTheExpectedFiles) {
    std::vector<std::string> catalogue;
    for (const SpriteFile& sprite : sprite_catalogue()) catalogue.push_back(sprite.path);
    std::vector<std::string> expected;
    for (const ExpectedPicture& picture : expected_pictures) expected.push_back(picture.path);
    // Comparing whole vectors also catches a changed order, a duplicate or an extra entry.
    EXPECT_EQ(catalogue, expected);
}

// The build's files hold exactly what the generator draws now: the output is deterministic.
TEST(SpriteFiles, FilesMatchAFreshDrawing) {
    for (const SpriteFile& sprite : sprite_catalogue()) {
        SCOPED_TRACE(sprite.path);
        const std::optional<DecodedPng> png = decode(run_folder / sprite.path);
        ASSERT_TRUE(png.has_value());
        const Image image = sprite.draw();
        // Equal sizes are required first, because memcmp reads that many bytes from both sides. It
        // also takes an Rgba to be four bytes in the order R, G, B, A.
        ASSERT_EQ(png->rgba.size(), image.pixels().size() * 4);
        EXPECT_EQ(0, std::memcmp(png->rgba.data(), image.pixels().data(), png->rgba.size()));
    }
}

}  // namespace
}  // namespace duskmire::art
